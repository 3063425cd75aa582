import QtQuick
import Zorvane

// The keyboard focus indicator: a ring drawn just outside its parent while `shown`. Controls show
// it for focus that came from the keyboard (visualFocus), so a mouse click leaves no ring behind.
// Placed by geometry rather than anchors, so it never adds to its parent's size or layout.
Item {
    id: ring

    // The corner radius of the shape the ring follows.
    property real targetRadius: 0
    property bool shown: false

    readonly property real inset: Theme.focusRingOffset + Theme.focusRingWidth

    Accessible.ignored: true

    Rectangle {
        objectName: "focusRing"
        visible: ring.shown
        x: -ring.inset
        y: -ring.inset
        width: ring.parent ? ring.parent.width + 2 * ring.inset : 0
        height: ring.parent ? ring.parent.height + 2 * ring.inset : 0
        radius: ring.targetRadius > 0 ? ring.targetRadius + ring.inset : 0
        color: "transparent"
        border.width: Theme.focusRingWidth
        border.color: Theme.focusRing
    }
}
