import QtQuick
import Zorvane

// The home page while it loads: the carousel, its dots and two sections of ten cards as grey
// shapes under the sheen, laid out as the page will be. It does not scroll.
Item {
    id: placeholder

    // The section grid's geometry, as the page lays it out.
    property int columns: 5
    property real cardWidth: 150

    clip: true

    ShimmerPlaceholder {
        anchors.fill: parent

        Column {
            width: parent.width

            Item {
                width: parent.width
                height: 400
                SheenShape {
                    anchors.centerIn: parent
                    width: parent.width * 0.6
                    height: 340
                    radius: 12
                }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                topPadding: 8
                bottomPadding: 8
                Repeater {
                    model: 5
                    Item {
                        width: 16
                        height: 8
                        SheenShape { anchors.centerIn: parent; width: 8; height: 8; radius: 4 }
                    }
                }
            }
            Repeater {
                model: 2
                Column {
                    width: parent.width
                    Item {
                        width: parent.width
                        height: 56
                        SheenShape {
                            anchors.left: parent.left
                            anchors.leftMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            width: 150
                            height: 28
                            radius: 4
                        }
                    }
                    Grid {
                        x: 16
                        topPadding: 16
                        bottomPadding: 16
                        columns: placeholder.columns
                        columnSpacing: 16
                        rowSpacing: 16
                        Repeater {
                            model: 10
                            SheenShape {
                                width: placeholder.cardWidth
                                height: placeholder.cardWidth / 0.65
                                radius: 12
                            }
                        }
                    }
                }
            }
            Item { width: 1; height: 20 }
        }
    }
}
