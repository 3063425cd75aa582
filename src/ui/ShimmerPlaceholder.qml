import QtQuick
import Qt5Compat.GraphicalEffects
import Zorvane

// Loading placeholder shapes, painted not in their own colours but through a sheen that sweeps
// across from left to right once every 1.5 s. Only the shapes' outlines matter; give them as
// children. The colours follow the theme's brightness as it changes.
Item {
    id: shimmer

    default property alias shapes: shapeLayer.data
    readonly property color baseColor: Theme.sheenBase
    readonly property color highlightColor: Theme.sheenHighlight
    // Where the sweep is: from one width before the shapes to one width past their start.
    property real sweep: -1

    Accessible.ignored: true

    Item {
        id: shapeLayer
        anchors.fill: parent
        visible: false
    }
    // The gradient draws through two offscreen textures; they exist only while the sheen shows, so
    // a placeholder left behind a loaded page holds none.
    Loader {
        anchors.fill: parent
        active: shimmer.visible
        sourceComponent: LinearGradient {
            source: shapeLayer
            // From the top-left corner to the middle of the right edge, shifted by the sweep.
            start: Qt.point(shimmer.sweep * width, 0)
            end: Qt.point((shimmer.sweep + 1) * width, height / 2)
            gradient: Gradient {
                GradientStop { position: 0.0; color: shimmer.baseColor }
                GradientStop { position: 0.35; color: shimmer.baseColor }
                GradientStop { position: 0.5; color: shimmer.highlightColor }
                GradientStop { position: 0.65; color: shimmer.baseColor }
                GradientStop { position: 1.0; color: shimmer.baseColor }
            }
        }
    }
    NumberAnimation on sweep {
        running: shimmer.visible && WindowPresence.shown
        from: -1
        to: 1
        duration: 1500
        loops: Animation.Infinite
    }
}
