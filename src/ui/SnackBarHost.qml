import QtQuick
import Zorvane

// Draws the service's current message at the foot of the window for four seconds.
Rectangle {
    id: bar
    objectName: "snackBar"

    readonly property bool ownerGone: SnackBars.showing && !SnackBars.currentOwnerShown()

    visible: SnackBars.showing
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: 16
    width: Math.min(parent.width - 32, Math.max(344, label.implicitWidth + 32))
    height: Math.max(48, label.implicitHeight + 28)
    radius: 4
    color: Theme.inverseSurface
    z: 1000

    Accessible.role: Accessible.AlertMessage
    Accessible.name: SnackBars.currentText

    // Moved on after this change settles, not inside it.
    onOwnerGoneChanged: if (ownerGone) Qt.callLater(SnackBars.next)

    AppText {
        id: label
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignLeft // mirrored: the start edge
        wrapMode: Text.Wrap
        text: SnackBars.currentText
        color: Theme.inverseOnSurface
        Accessible.ignored: true // the bar is announced as an alert with this very text
    }

    // Started afresh for every message put on show. A bound `running` would not do: the timer
    // stops itself when it fires, and while the next queued message keeps `showing` true the
    // binding is never evaluated again, so that message would stay for ever.
    Timer {
        id: timer
        objectName: "snackBarTimer"
        interval: Theme.messageDuration
        onTriggered: SnackBars.next()
    }
    Connections {
        target: SnackBars
        function onShownCountChanged() { timer.restart() }
        function onShowingChanged() { if (!SnackBars.showing) timer.stop() }
    }
    Component.onCompleted: if (SnackBars.showing) timer.restart()
}
