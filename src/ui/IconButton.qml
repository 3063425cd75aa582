import QtQuick
import QtQuick.Controls.Basic as T
import Zorvane

// A round icon button; its tooltip is also its accessible name, since the glyph says nothing to a
// screen reader. Space and Enter press it, as they do our other buttons.
T.ToolButton {
    id: control

    property string iconName
    property string tooltip
    // The key that does the same, named after the tooltip ("پخش (Space)") and given to screen
    // readers as the description; the accessible name stays the tooltip alone.
    property string shortcut
    property bool filledIcon: false
    property color iconColor: Theme.onSurfaceVariant
    property int iconSize: 24
    // A fill under the glyph, for buttons drawn over pictures.
    property color fillColor: "transparent"

    implicitWidth: 40
    implicitHeight: 40
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus

    Accessible.role: Accessible.Button
    Accessible.name: tooltip
    Accessible.description: shortcut
    Accessible.onPressAction: if (control.enabled) control.clicked()

    Keys.onReturnPressed: event => { if (!event.isAutoRepeat) control.clicked() }
    Keys.onEnterPressed: event => { if (!event.isAutoRepeat) control.clicked() }

    T.ToolTip.visible: hovered && tooltip !== ""
    T.ToolTip.text: shortcut !== "" ? tooltip + " (" + shortcut + ")" : tooltip
    T.ToolTip.delay: 600

    contentItem: Icon {
        name: control.iconName
        filled: control.filledIcon
        size: control.iconSize
        color: control.iconColor
    }
    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: control.fillColor
            visible: control.fillColor.a > 0
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: control.iconColor
            opacity: control.down ? Theme.pressedOpacity
                   : control.visualFocus ? Theme.focusOpacity
                   : control.hovered ? Theme.hoverOpacity : 0
        }
        FocusRing {
            targetRadius: parent.width / 2
            shown: control.visualFocus
        }
    }
}
