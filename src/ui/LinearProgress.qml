import QtQuick
import Zorvane

// A Material linear progress indicator: determinate (value 0..1) or indeterminate. Screen readers
// read the value of a determinate one.
ProgressBarItem {
    id: root

    property bool indeterminate: false
    property color barColor: Theme.primary
    property color trackColor: Theme.primaryTrack
    property real radius: height / 2

    implicitWidth: 250
    implicitHeight: 4
    clip: true
    Accessible.role: Accessible.ProgressBar
    Accessible.name: indeterminate ? "" : Math.round(value * 100) + "%"

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: root.trackColor
    }
    Rectangle {
        visible: !root.indeterminate
        height: parent.height
        radius: root.radius
        width: parent.width * Math.max(0, Math.min(1, root.value))
        anchors.left: parent.left // mirrored: the bar grows from the start edge, the right in our layout
        color: root.barColor
    }
    Rectangle {
        id: runner
        visible: root.indeterminate
        height: parent.height
        radius: root.radius
        width: parent.width * 0.4
        color: root.barColor
        NumberAnimation on x {
            running: root.indeterminate && root.visible && WindowPresence.shown
            from: root.width
            to: -runner.width
            duration: 1400
            loops: Animation.Infinite
            easing.type: Easing.InOutQuad
        }
    }
}
