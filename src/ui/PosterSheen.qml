import QtQuick
import Zorvane

// The loading sheen in a poster's rounded box: the same sweep of light as ShimmerPlaceholder's,
// once every 1.5 s, over the box alone. Every poster that loads shows one.
SheenShape {
    id: sheen
    objectName: "posterSheen"

    NumberAnimation on sweep {
        running: sheen.visible && WindowPresence.shown
        from: -1
        to: 1
        duration: 1500
        loops: Animation.Infinite
    }
}
