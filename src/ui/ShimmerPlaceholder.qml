import QtQuick
import Zorvane

// Loading placeholder shapes under a sheen that sweeps across from left to right once every
// 1.5 s. Give the shapes as SheenShape children, laid out as the screen will be; each draws its
// part of the sweep itself. The colours follow the theme's brightness as it changes.
Item {
    id: shimmer
    objectName: "shimmerPlaceholder"

    default property alias shapes: shapeLayer.data
    // Where the sweep is: from one width before the shapes to one width past their start.
    property real sweep: -1

    Accessible.ignored: true

    Item {
        id: shapeLayer
        anchors.fill: parent
    }
    NumberAnimation on sweep {
        running: shimmer.visible && WindowPresence.shown
        from: -1
        to: 1
        duration: 1500
        loops: Animation.Infinite
    }
}
