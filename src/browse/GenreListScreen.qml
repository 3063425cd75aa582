import QtQuick
import Zorvane

// The page "ژانرها" of the main shell: every genre name of the catalogue under a frosted app bar;
// a row opens that genre's grid. The names load once, the first time the page is shown.
FocusScope {
    id: page
    objectName: "genreListPage"

    // Whether the shell shows this page; on its own (a test, a capture) it is shown at once.
    property bool shown: true
    readonly property alias model: genres
    readonly property alias list: list

    onShownChanged: if (shown) genres.pageShown()
    Component.onCompleted: if (shown) genres.pageShown()

    GenreListScreenModel {
        id: genres
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.surface
    }

    FrostedAppBar {
        id: bar
        z: 2
        width: parent.width
        title: "ژانرها"
        blurSource: content
    }

    Item {
        id: content
        anchors.fill: parent

        ShimmerPlaceholder {
            anchors.fill: parent
            visible: genres.pending

            Column {
                y: bar.height
                width: parent.width
                Repeater {
                    model: 15
                    Item {
                        width: parent.width
                        height: 56
                        SheenShape {
                            anchors.left: parent.left // mirrored: the start edge
                            anchors.leftMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            width: 150
                            height: 20
                            radius: 4
                        }
                        Icon {
                            anchors.right: parent.right
                            anchors.rightMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            name: "arrow_forward_ios"
                            filled: true
                            size: 16
                            transform: Scale { origin.x: 8; xScale: -1 }
                        }
                    }
                }
            }
        }

        AppText {
            objectName: "noGenres"
            anchors.centerIn: parent
            visible: genres.showsNone
            text: "ژانری یافت نشد."
            font: Theme.titleMedium
            color: Theme.onSurfaceVariant
        }

        FocusGrid {
            id: list
            objectName: "genreList"
            anchors.fill: parent
            visible: !genres.pending && !genres.showsNone
            focus: true
            coveredTop: bar.height
            topMargin: bar.height
            bottomMargin: 100
            cellWidth: width
            cellHeight: 56
            model: genres

            delegate: FocusScope {
                id: cell

                required property int index
                required property string name
                readonly property var tabStops: [row]

                width: list.width
                height: 56

                Item {
                    id: row
                    objectName: "genreRow"
                    anchors.fill: parent
                    focus: true
                    activeFocusOnTab: true

                    Accessible.role: Accessible.Button
                    Accessible.name: cell.name
                    Accessible.onPressAction: genres.open(cell.index)
                    Keys.onReturnPressed: event => { if (!event.isAutoRepeat) genres.open(cell.index) }
                    Keys.onEnterPressed: event => { if (!event.isAutoRepeat) genres.open(cell.index) }
                    Keys.onSpacePressed: event => { if (!event.isAutoRepeat) genres.open(cell.index) }
                    // Shift+Tab may come as Tab with Shift held rather than as Backtab.
                    Keys.onTabPressed: event => list.tabFrom(cell.index, row, !(event.modifiers & Qt.ShiftModifier))
                    Keys.onBacktabPressed: event => list.tabFrom(cell.index, row, false)
                    onActiveFocusChanged: if (activeFocus) list.arrived(cell.index, true)

                    Rectangle {
                        anchors.fill: parent
                        color: Theme.onSurface
                        opacity: mouse.pressed ? Theme.pressedOpacity
                               : row.activeFocus ? Theme.focusOpacity
                               : mouse.containsMouse ? Theme.hoverOpacity : 0
                    }
                    AppText {
                        anchors.left: parent.left // mirrored: the start edge
                        anchors.leftMargin: 16
                        anchors.right: arrow.left
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        text: cell.name
                        font: Theme.bodyLarge
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                        Accessible.ignored: true // the row carries it as its name
                    }
                    Icon {
                        id: arrow
                        anchors.right: parent.right // mirrored: the end edge
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        name: "arrow_forward_ios"
                        filled: true
                        size: 16
                        color: Theme.onSurfaceVariant
                        // "Forward" points to the end edge, the left in our layout.
                        transform: Scale { origin.x: arrow.width / 2; xScale: -1 }
                    }
                    MouseArea {
                        id: mouse
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: genres.open(cell.index)
                    }
                    FocusRing {
                        shown: row.activeFocus
                    }
                }
            }
        }
    }
}
