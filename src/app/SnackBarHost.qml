import QtQuick
import Zorvane

// Draws the service's current message at the foot of the window for four seconds.
Rectangle {
    id: bar
    objectName: "snackBar"

    readonly property bool ownerGone: SnackBars.showing && !SnackBars.ownerShown(SnackBars.currentOwner)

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

    Timer {
        interval: Theme.messageDuration
        running: SnackBars.showing
        // Restarted for each message, since the text changes between them.
        property string shownText: SnackBars.currentText
        onShownTextChanged: if (running) restart()
        onTriggered: SnackBars.next()
    }
}
