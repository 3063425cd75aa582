import QtQuick
import QtQuick.Controls.Basic
import Zorvane

// Every title of one catalogue path, page by page, in a grid of grid cards under a frosted app
// bar, with a floating field that filters the path on the server. Opened by "نمایش بیشتر" on the
// home page; GenreScreen is the same screen on a genre's path.
FocusScope {
    id: screen

    property string cataloguePath: ""
    property string sectionTitle: ""
    // Set by GenreScreen instead of a path: the grid shows "/genre/" and this slug.
    property string genreSlug: ""
    property string hint: "جستجو در این بخش..."
    // The space above and below the filter field.
    property real fieldVerticalMargin: 8

    readonly property alias controller: controller
    readonly property alias grid: grid
    readonly property alias field: field

    // The grid's geometry: one column per 180, from 2 to 10; 12 between cards and at the sides.
    readonly property int columns: controller.columns
    readonly property real cellWidth: Math.max(1, Math.floor((width - 12) / columns))
    readonly property real cardWidth: Math.max(1, cellWidth - 12)
    readonly property real cardHeight: cardWidth / 0.65
    readonly property real topPadding: bar.height + 20

    function showInfo(index) {
        infoSheet.rows = controller.quickInfo(index)
        infoSheet.open()
    }

    PagedGridController {
        id: controller
        cataloguePath: screen.cataloguePath
        genreSlug: screen.genreSlug
        viewWidth: screen.width
        viewHeight: grid.height
        rowHeight: grid.cellHeight
        verticalPadding: grid.topMargin + grid.bottomMargin
        scrollPosition: grid.contentY - grid.originY + grid.topMargin
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.surface
    }

    // In reading order for the keyboard (the way back, the field, the cards); stacked with the
    // grid beneath the bar and the field.
    FrostedAppBar {
        id: bar
        z: 3
        width: parent.width
        title: screen.sectionTitle
        showBack: true
        bottomRadius: 24
        blurSource: content
    }

    SearchField {
        id: field
        objectName: "filterField"
        z: 2
        x: 16
        y: bar.height + 5 + screen.fieldVerticalMargin
        width: parent.width - 32
        hint: screen.hint
        blurSource: content
        onSubmitted: text => controller.submitQuery(text)
    }

    Item {
        id: content
        anchors.fill: parent

        ShimmerPlaceholder {
            anchors.fill: parent
            visible: controller.firstLoadPending

            Grid {
                x: grid.x + 6
                y: screen.topPadding
                columns: screen.columns
                spacing: 12
                Repeater {
                    model: 12
                    SheenShape {
                        width: screen.cardWidth
                        height: screen.cardHeight
                        radius: 12
                    }
                }
            }
        }

        AppText {
            objectName: "emptyMessage"
            visible: controller.showsEmpty
            anchors.left: parent.left
            anchors.right: parent.right
            y: bar.height + 80 + (parent.height - bar.height - 80 - height) / 2
            text: "نتیجه‌ای یافت نشد."
            font: Theme.titleMedium
            color: Theme.onSurfaceVariant
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        FocusGrid {
            id: grid
            objectName: "titleGrid"
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            width: screen.columns * screen.cellWidth
            visible: controller.gridShown
            focus: true
            coveredTop: field.y + field.height + 8
            topMargin: screen.topPadding
            // The gap under each row of cards is the padding under the last one.
            bottomMargin: 0
            cellWidth: screen.cellWidth
            cellHeight: screen.cardHeight + 12
            model: controller.items

            delegate: FocusScope {
                id: cell

                required property int index
                required property int animeId
                required property bool openable
                required property string title
                required property string posterUrl
                required property string ratingLine
                readonly property var tabStops: [card]

                width: grid.cellWidth
                height: grid.cellHeight

                AnimeCard {
                    id: card
                    objectName: "gridCard"
                    x: 6
                    width: screen.cardWidth
                    height: screen.cardHeight
                    focus: true
                    variant: "grid"
                    title: cell.title
                    posterUrl: cell.posterUrl
                    ratingLine: cell.ratingLine
                    openable: cell.openable
                    leadsTab: true
                    onTabbed: (from, forward) => grid.tabFrom(cell.index, from, forward)
                    onActiveFocusChanged: if (activeFocus) grid.arrived(cell.index, true)
                    onTapped: controller.openItem(cell.index)
                    onLongPressed: screen.showInfo(cell.index)
                    // The keyboard's way to the long press: the menu key.
                    Keys.onPressed: event => {
                        if (event.key === Qt.Key_Menu) {
                            event.accepted = true
                            screen.showInfo(cell.index)
                        }
                    }
                }
            }

            // While a next page loads: one row of plain grey cards after the last title.
            footer: Item {
                width: grid.width
                height: controller.isLoading ? grid.cellHeight : 0

                Row {
                    objectName: "loadingRow"
                    visible: controller.isLoading
                    x: 6
                    spacing: 12
                    Repeater {
                        model: screen.columns
                        Rectangle {
                            width: screen.cardWidth
                            height: screen.cardHeight
                            radius: 12
                            color: Qt.rgba(158 / 255, 158 / 255, 158 / 255, 1)
                        }
                    }
                }
            }
        }
    }

    QuickInfoSheet {
        id: infoSheet
        blurSource: content
    }

    Shortcut {
        sequences: [StandardKey.Find]
        // Not while another screen is pushed over this one.
        enabled: screen.StackView.status === StackView.Active
        onActivated: field.takeFocus()
    }
}
