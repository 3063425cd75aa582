import QtQuick
import QtQuick.Controls.Basic as T
import Zorvane

// The look shared by our buttons: a pill with a state layer, an optional leading icon and a label.
// Screen readers activate it through its press action (Qt 6.4 does not wire that by itself); the
// keyboard through Space, as every Qt button, and Enter, which users expect of a focused button.
T.Button {
    id: control

    property string iconName: ""
    property color fillColor: "transparent"
    property color labelColor: Theme.primary
    property color borderColor: "transparent"
    property real radius: height / 2

    horizontalPadding: iconName !== "" ? 16 : 24
    verticalPadding: 10
    spacing: 8
    font: Theme.labelLarge
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (control.enabled) control.clicked()

    Keys.onReturnPressed: event => { if (!event.isAutoRepeat) control.clicked() }
    Keys.onEnterPressed: event => { if (!event.isAutoRepeat) control.clicked() }

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: Math.max(row.implicitHeight, 20)
        Row {
            id: row
            anchors.centerIn: parent
            spacing: control.spacing
            Icon {
                visible: control.iconName !== ""
                name: control.iconName
                filled: true
                size: 18
                color: label.color
                anchors.verticalCenter: parent.verticalCenter
            }
            AppText {
                id: label
                text: control.text
                font: control.font
                color: control.enabled ? control.labelColor : Theme.onSurfaceDisabled
                anchors.verticalCenter: parent.verticalCenter
                Accessible.ignored: true // the button itself carries this text as its name
            }
        }
    }

    background: Rectangle {
        implicitHeight: 40
        implicitWidth: 64
        radius: control.radius
        color: control.enabled || control.fillColor.a === 0 ? control.fillColor : Theme.surfaceDisabled
        border.width: control.borderColor.a > 0 ? 1 : 0
        border.color: control.borderColor
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.labelColor
            opacity: !control.enabled ? 0
                   : control.down ? Theme.pressedOpacity
                   : control.visualFocus ? Theme.focusOpacity
                   : control.hovered ? Theme.hoverOpacity : 0
        }
        FocusRing {
            targetRadius: parent.radius
            shown: control.visualFocus
        }
    }
}
