import QtQuick
import QtQuick.Shapes
import Zorvane

// An indeterminate circular progress indicator. It takes keyboard focus over from the control it
// stands in for, so a keyboard user keeps their place and a screen reader hears that work is going on.
Item {
    id: root

    property color color: Theme.primary
    property real thickness: 4

    implicitWidth: 36
    implicitHeight: 36

    Accessible.role: Accessible.ProgressBar
    Accessible.name: "در حال انجام…"

    Shape {
        id: arc
        anchors.fill: parent
        // Drawn multisampled: the geometry renderer does not smooth curves by itself.
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeColor: root.color
            strokeWidth: root.thickness
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: arc.width / 2
                centerY: arc.height / 2
                radiusX: (arc.width - root.thickness) / 2
                radiusY: (arc.height - root.thickness) / 2
                startAngle: 0
                sweepAngle: 270
            }
        }
        RotationAnimator on rotation {
            running: root.visible && WindowPresence.shown
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
        }
    }

    FocusRing {
        targetRadius: root.width / 2
        shown: root.activeFocus
    }
}
