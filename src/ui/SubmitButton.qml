import QtQuick
import Zorvane

// A form's main button, as wide as the form, replaced by a progress indicator while its request
// runs. Keyboard focus moves to the indicator and back, so it is never lost on the way.
FocusScope {
    id: root

    property alias text: button.text
    property alias iconName: button.iconName
    property bool busy: false

    signal clicked()

    implicitWidth: button.implicitWidth
    implicitHeight: 50
    activeFocusOnTab: false

    FilledButton {
        id: button
        anchors.fill: parent
        visible: !root.busy
        radius: 10
        focus: true
        onClicked: root.clicked()
    }

    CircularProgress {
        id: progress
        anchors.centerIn: parent
        visible: root.busy
    }

    onBusyChanged: {
        if (busy && button.activeFocus)
            progress.forceActiveFocus()
        else if (!busy && progress.activeFocus)
            button.forceActiveFocus(Qt.TabFocusReason)
    }
}
