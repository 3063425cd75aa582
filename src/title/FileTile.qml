import QtQuick
import Zorvane

// One file of a title: an icon at the start and its label. A press decides what happens to it.
ButtonBase {
    id: tile

    property string label: ""
    // What a screen reader says when the row has no label of its own.
    property string fallbackName: "فایل"

    text: label
    radius: 8
    horizontalPadding: 16
    verticalPadding: 8
    labelColor: Theme.onSurface
    Accessible.name: label !== "" ? label : fallbackName

    contentItem: Item {
        implicitHeight: Math.max(24, labelText.implicitHeight)
        Icon {
            id: icon
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            name: tile.iconName
            filled: true
            size: 24
            color: Theme.primary
        }
        AppText {
            id: labelText
            anchors.left: icon.right
            anchors.leftMargin: 16
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: tile.label
            font: Theme.bodyMedium
            elide: Text.ElideRight
            Accessible.ignored: true
        }
    }
}
