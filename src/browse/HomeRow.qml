import QtQuick
import Zorvane

// One row of the home page's list: a section's header, or one row of its grid of home cards.
// The list moves keyboard focus from row to row through stepFocus and moveCard.
Item {
    id: row

    // The row's place in the list and what HomeRows gives for it.
    property int rowIndex: -1
    property string kind: "header"
    property int section: -1
    property string title: ""
    property string cataloguePath: ""
    property int first: 0
    property int sectionSize: 0
    property var cards: []

    property real headerHeight: 56
    property real cardWidth: 150
    property real cardHeight: 230
    property bool heartsShown: false
    property var watchlistIds: []

    signal openSection(int section)
    signal openCard(int section, int index)
    signal toggleCard(int section, int index)
    // Tab (forward) or Shift+Tab left stop `stop` of this row.
    signal stepFocus(int row, int stop, bool forward)
    // An arrow key on card `index`: "next", "previous", "down" or "up".
    signal moveCard(int section, int index, string direction)

    readonly property bool isHeader: kind === "header"
    readonly property bool lastRow: !isHeader && first + cards.length >= sectionSize
    // Keyboard stops: the header's button, or each card followed by its heart.
    readonly property int stopCount: isHeader ? (cataloguePath !== "" ? 1 : 0) : cardRow.stops.length

    function focusStop(stop) {
        if (isHeader)
            headerLoader.item.moreButton.forceActiveFocus(Qt.TabFocusReason)
        else if (stop >= 0 && stop < cardRow.stops.length)
            cardRow.stops[stop].forceActiveFocus(Qt.TabFocusReason)
    }
    function focusCard(index) {
        const card = cardRepeater.itemAt(index - first)
        if (card)
            card.forceActiveFocus(Qt.TabFocusReason)
    }

    height: isHeader ? headerHeight : 16 + cardHeight + (lastRow ? 16 : 0)

    // Made in header rows only: most rows are cards.
    Loader {
        id: headerLoader
        active: row.isHeader
        anchors.fill: parent
        sourceComponent: HomeSectionHeader {
            section: row.section
            title: row.title
            cataloguePath: row.cataloguePath
            onOpenSection: section => row.openSection(section)
            onTabbed: forward => row.stepFocus(row.rowIndex, 0, forward)
        }
    }

    Row {
        id: cardRow

        // The focusable items in reading order.
        readonly property var stops: {
            const list = []
            for (let i = 0; i < cardRepeater.count; ++i) {
                const card = cardRepeater.itemAt(i)
                if (!card)
                    continue
                list.push(card)
                if (card.heartShown)
                    list.push(card.heart)
            }
            return list
        }

        visible: !row.isHeader
        x: 16
        y: 16
        spacing: 16

        Repeater {
            id: cardRepeater
            model: row.isHeader ? [] : row.cards

            AnimeCard {
                id: card
                required property var modelData

                objectName: "homeCard"
                width: row.cardWidth
                height: row.cardHeight
                variant: "home"
                title: modelData.title
                posterUrl: modelData.posterUrl
                titleAlignment: modelData.titleAlignment
                openable: modelData.openable
                heartShown: row.heartsShown && modelData.openable
                inWatchlist: row.watchlistIds.indexOf(modelData.animeId) >= 0
                onTapped: row.openCard(modelData.section, modelData.index)
                onHeartClicked: row.toggleCard(modelData.section, modelData.index)

                leadsTab: true
                onTabbed: (from, forward) => row.stepFocus(row.rowIndex, cardRow.stops.indexOf(from), forward)
                // Sides as the reader sees them: the next card is to the left.
                Keys.onLeftPressed: row.moveCard(modelData.section, modelData.index, "next")
                Keys.onRightPressed: row.moveCard(modelData.section, modelData.index, "previous")
                Keys.onDownPressed: row.moveCard(modelData.section, modelData.index, "down")
                Keys.onUpPressed: row.moveCard(modelData.section, modelData.index, "up")
            }
        }
    }
}
