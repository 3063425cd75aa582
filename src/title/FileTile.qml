import QtQuick
import Zorvane

// One file of a title: an icon at the start and its label. A press decides what happens to it.
// What the player remembers of the file shows on it: a tick once it was watched, a thin line along
// the foot for how far it was played.
ButtonBase {
    id: tile

    property string label: ""
    // What a screen reader says when the row has no label of its own.
    property string fallbackName: "فایل"
    property bool watched: false
    // 0 to 1; below 0 when the file was not played part-way.
    property real watchedShare: -1

    readonly property bool partWatched: !watched && watchedShare >= 0
    // "۴۰": the share as the tile names it, in the digits of the episode labels.
    readonly property string percentText: Math.round(watchedShare * 100).toLocaleString(Qt.locale("fa_IR"), "f", 0)

    text: label
    radius: 8
    horizontalPadding: 16
    verticalPadding: 8
    labelColor: Theme.onSurface
    Accessible.name: (label !== "" ? label : fallbackName)
                     + (watched ? "، دیده‌شده" : partWatched ? "، " + percentText + " درصد دیده‌شده" : "")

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
            anchors.right: tick.visible ? tick.left : parent.right
            anchors.rightMargin: tick.visible ? 8 : 0
            anchors.verticalCenter: parent.verticalCenter
            text: tile.label
            font: Theme.bodyMedium
            elide: Text.ElideRight
            Accessible.ignored: true
        }
        Icon {
            id: tick
            objectName: "watchedMark"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: tile.watched
            name: "check_circle"
            filled: true
            size: 20
            color: Theme.primary
        }
    }

    // How far the file was played, from the start edge.
    Rectangle {
        objectName: "watchedLine"
        visible: tile.partWatched
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.leftMargin: 16
        anchors.bottomMargin: 2
        width: Math.max(4, (parent.width - 32) * Math.min(tile.watchedShare, 1))
        height: 3
        radius: 1.5
        color: Theme.primary
    }
}
