import QtQuick
import Zorvane

// The loading sheen in a poster's rounded box: the same sweep of light as ShimmerPlaceholder's,
// once every 1.5 s, over the box alone. Every poster that loads shows one.
ShaderEffect {
    id: sheen
    objectName: "posterSheen"

    property real radius: 0
    // Where the sweep is: from one width before the box to one width past its start.
    property real sweep: -1
    readonly property size boxSize: Qt.size(width, height)
    readonly property point offset: Qt.point(0, 0)
    readonly property size area: boxSize
    readonly property color baseColor: Theme.sheenBase
    readonly property color highlightColor: Theme.sheenHighlight

    Accessible.ignored: true
    vertexShader: "qrc:/shaders/sheen.vert.qsb"
    fragmentShader: "qrc:/shaders/sheen.frag.qsb"

    NumberAnimation on sweep {
        running: sheen.visible && WindowPresence.shown
        from: -1
        to: 1
        duration: 1500
        loops: Animation.Infinite
    }
}
