import QtQuick
import Zorvane

// One tab of the lists page: its list as list cards, right to left, `columns` to a row, scrolling
// under the page's frosted bar. The keyboard goes card by card with Tab (each card, then its
// buttons) and with the arrow keys; cards are made only while in sight, so the way from one to
// the next goes through here.
GridView {
    id: grid

    property ListEntries entries: null
    property int listType: 0         // 0 the watchlist, 1 the history
    property int columns: 2
    property real topInset: 0

    signal opened(int row)
    signal heartClicked(int row)
    signal removeClicked(int row)
    signal infoRequested(string title)
    // Tab past the last stop or Shift+Tab before the first one.
    signal leftForward()
    signal leftBackward()

    readonly property int stopsPerCard: listType === 1 ? 3 : 2
    // The page places the grid 8 in from its sides; each cell adds 8 around its card, which
    // makes 16 between cards and 16 at the page's sides.
    readonly property real cardWidth: Math.max(1, cellWidth - 16)

    function stopItem(row, stop) {
        positionViewAtIndex(row, GridView.Contain)
        const cell = itemAtIndex(row)
        if (!cell)
            return null
        return stop === 0 ? cell.card : stop === 1 ? cell.card.heart : cell.card.removeButton
    }
    // From stop `stop` of card `row` to the next (or previous) one; false past either end.
    function step(row, stop, forward) {
        let r = row
        let s = stop + (forward ? 1 : -1)
        if (s >= stopsPerCard) {
            s = 0
            ++r
        } else if (s < 0) {
            s = stopsPerCard - 1
            --r
        }
        if (r < 0 || r >= count)
            return false
        const item = stopItem(r, s)
        if (item)
            item.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
        return item !== null
    }
    // Into the grid from outside: its first card, or its last stop going backwards.
    function enter(forward) {
        if (count === 0)
            return false
        return forward ? step(0, -1, true) : step(count - 1, stopsPerCard, false)
    }
    function moveTo(row) {
        if (row < 0 || row >= count)
            return
        const card = stopItem(row, 0)
        if (card)
            card.forceActiveFocus(Qt.OtherFocusReason)
    }

    model: entries
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    topMargin: topInset + 16
    bottomMargin: 100
    cellWidth: width / Math.max(1, columns)
    cellHeight: cardWidth / 0.65 + 16

    delegate: Item {
        id: cell
        required property int index
        required property var model
        readonly property AnimeCard card: listCard

        width: grid.cellWidth
        height: grid.cellHeight

        AnimeCard {
            id: listCard
            objectName: "listCard"
            x: (grid.cellWidth - width) / 2
            width: grid.cardWidth
            height: grid.cardWidth / 0.65
            variant: "list"
            title: cell.model.animeTitle
            posterUrl: cell.model.animePosterUrl
            heartShown: true
            inWatchlist: grid.listType === 0 || cell.model.inWatchlist
            removeShown: grid.listType === 1
            leadsTab: true
            onTapped: grid.opened(cell.index)
            onLongPressed: grid.infoRequested(cell.model.infoTitle)
            onHeartClicked: grid.heartClicked(cell.index)
            onRemoveClicked: grid.removeClicked(cell.index)
            onTabbed: (from, forward) => {
                const stop = from === listCard ? 0 : from === listCard.heart ? 1 : 2
                if (!grid.step(cell.index, stop, forward)) {
                    if (forward)
                        grid.leftForward()
                    else
                        grid.leftBackward()
                }
            }
            // The grid runs right to left: the next card is on the left.
            Keys.onLeftPressed: grid.moveTo(cell.index + 1)
            Keys.onRightPressed: grid.moveTo(cell.index - 1)
            Keys.onDownPressed: {
                // From a full row onto a shorter last one: its last card.
                const lastRow = Math.floor((grid.count - 1) / grid.columns)
                if (Math.floor(cell.index / grid.columns) < lastRow)
                    grid.moveTo(Math.min(grid.count - 1, cell.index + grid.columns))
            }
            Keys.onUpPressed: grid.moveTo(cell.index - grid.columns)
            Keys.onMenuPressed: grid.infoRequested(cell.model.infoTitle)
        }
    }
}
