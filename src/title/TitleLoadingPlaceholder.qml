import QtQuick
import Zorvane

// The title screen while it loads: the information column and the tabs as grey shapes under the
// sheen, where the content will be. It does not scroll.
Item {
    id: placeholder

    // The widths of the two parts, as the content lays them out (physical left, then right).
    property real leftWidth: width * 2 / 5
    property real rightWidth: width - leftWidth - 1

    clip: true

    ShimmerPlaceholder {
        anchors.fill: parent

        Column {
            x: 16
            y: 16
            width: placeholder.leftWidth - 32
            spacing: 16

            SheenShape { width: parent.width; height: 450; radius: 8 }
            // Lines start at the start edge: anchors are mirrored in our layout.
            SheenShape { width: parent.width * 0.7; height: 24; radius: 4; anchors.left: parent.left }
            SheenShape { width: parent.width * 0.4; height: 16; radius: 4; anchors.left: parent.left }
            SheenShape { width: parent.width * 0.5; height: 16; radius: 4; anchors.left: parent.left }
            SheenShape { width: parent.width * 0.3; height: 16; radius: 4; anchors.left: parent.left }
            SheenShape { width: parent.width; height: 60; radius: 4 }
            Flow {
                width: parent.width
                spacing: 8
                Repeater {
                    model: 4
                    SheenShape { width: 80; height: 32; radius: 20 }
                }
            }
        }
        Row {
            x: placeholder.leftWidth + 1 + (placeholder.rightWidth - width) / 2
            y: 12
            spacing: 48
            Repeater {
                model: 2
                SheenShape { width: 80; height: 24; radius: 4 }
            }
        }
    }
}
