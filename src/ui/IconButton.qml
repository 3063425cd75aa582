import QtQuick
import QtQuick.Controls.Basic as T
import Zorvane

// A round icon button; its tooltip is also its accessible name.
T.ToolButton {
    id: control

    property string iconName
    property string tooltip
    property bool filledIcon: false
    property color iconColor: Theme.onSurfaceVariant
    property int iconSize: 24

    implicitWidth: 40
    implicitHeight: 40
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus

    Accessible.role: Accessible.Button
    Accessible.name: tooltip
    Accessible.onPressAction: control.clicked()

    T.ToolTip.visible: hovered && tooltip !== ""
    T.ToolTip.text: tooltip
    T.ToolTip.delay: 600

    contentItem: Icon {
        name: control.iconName
        filled: control.filledIcon
        size: control.iconSize
        color: control.iconColor
    }
    background: Rectangle {
        radius: width / 2
        color: control.iconColor
        opacity: control.down ? 0.12 : (control.hovered || control.visualFocus) ? 0.08 : 0
    }
}
