import QtQuick
import Zorvane

// One shape of a ShimmerPlaceholder: a rounded box in the sheen's base shade, lit where the
// placeholder's band passes over it. Drawn by the sheen's shader straight into the scene, so a
// loading screen makes no offscreen copies of itself. Outside a placeholder, the band sweeps
// over the shape alone, as `sweep` is set (PosterSheen).
ShaderEffect {
    id: shape

    property real radius: 0
    // The nearest ShimmerPlaceholder above, found once the shape is placed: the band sweeps
    // over it.
    property Item sweepArea: null

    property real sweep: sweepArea ? sweepArea.sweep : -1
    readonly property size boxSize: Qt.size(width, height)
    // Where the shape sits in the placeholder; asked again at each step of the sweep, so that a
    // layout that moves it is followed.
    readonly property point offset: {
        sweep
        return sweepArea ? mapToItem(sweepArea, 0, 0) : Qt.point(0, 0)
    }
    readonly property size area: sweepArea ? Qt.size(sweepArea.width, sweepArea.height) : boxSize
    readonly property color baseColor: Theme.sheenBase
    readonly property color highlightColor: Theme.sheenHighlight

    Accessible.ignored: true
    vertexShader: "qrc:/shaders/sheen.vert.qsb"
    fragmentShader: "qrc:/shaders/sheen.frag.qsb"

    Component.onCompleted: {
        for (let p = parent; p; p = p.parent) {
            if (p.objectName === "shimmerPlaceholder") {
                sweepArea = p
                return
            }
        }
    }
}
