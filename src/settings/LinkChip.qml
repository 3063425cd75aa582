import QtQuick
import Zorvane

// A developer's link: a pill in the accent colour with a white icon and label. Named for screen
// readers with whose link it is, since every card has the same three.
ButtonBase {
    id: chip

    property color accent: Theme.primary
    property string owner
    property string url

    visible: url !== ""

    radius: 24
    horizontalPadding: 12
    verticalPadding: 6
    spacing: 6
    fillColor: Qt.rgba(accent.r, accent.g, accent.b, 0.8)
    labelColor: "white"
    font: Theme.labelLarge

    Accessible.role: Accessible.Link
    Accessible.name: owner !== "" ? text + " " + owner : text

    background: Rectangle {
        implicitHeight: 32
        radius: Math.min(chip.radius, height / 2)
        color: chip.fillColor
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "white"
            opacity: chip.down ? Theme.pressedOpacity
                   : chip.visualFocus ? Theme.focusOpacity
                   : chip.hovered ? Theme.hoverOpacity : 0
        }
        FocusRing {
            targetRadius: parent.radius
            shown: chip.visualFocus
        }
    }
}
