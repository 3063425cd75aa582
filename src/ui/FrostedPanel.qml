import QtQuick
import Qt5Compat.GraphicalEffects
import Zorvane

// A rounded panel over blurred content: what lies behind it in `blurSource` (at `sourceRect`, in
// that item's coordinates), blurred, tinted with the surface-container colour, with a faint border.
Item {
    id: panel

    property Item blurSource: null
    property rect sourceRect: Qt.rect(0, 0, width, height)
    property real tintOpacity: 0.85
    property real radius: 24
    property real sigma: 8
    property bool bordered: true

    ShaderEffectSource {
        id: behind
        anchors.fill: parent
        visible: false
        live: true
        sourceItem: panel.blurSource
        sourceRect: panel.sourceRect
    }
    GaussianBlur {
        id: blurred
        anchors.fill: parent
        visible: false
        source: behind
        deviation: panel.sigma
        radius: Math.ceil(panel.sigma * 3)
        samples: 2 * Math.ceil(panel.sigma * 3) + 1
    }
    Rectangle {
        id: mask
        anchors.fill: parent
        radius: panel.radius
        visible: false
    }
    OpacityMask {
        anchors.fill: parent
        visible: panel.blurSource !== null
        source: blurred
        maskSource: mask
    }
    Rectangle {
        anchors.fill: parent
        radius: panel.radius
        antialiasing: true
        color: Qt.rgba(Theme.surfaceContainer.r, Theme.surfaceContainer.g, Theme.surfaceContainer.b, panel.tintOpacity)
        border.width: panel.bordered ? 1 : 0
        border.color: Theme.frostedOutline
    }
}
