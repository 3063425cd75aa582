import QtQuick
import QtQuick.Controls.Basic as T
import Zorvane

// A grid of cards that the keyboard walks the way it reads: the arrow keys move between cards
// (the next card is to the left, right to left), Tab and Shift+Tab go through every card and its
// buttons in order and then leave the grid, and coming back with Tab lands on the card last
// visited. Cards are built only as they scroll into view, so the walk goes through the view's
// current index rather than through the items that happen to exist.
//
// Each delegate sets `leadsTab: true` (AnimeCard) or otherwise hands Tab to the grid, lists its
// keyboard stops in reading order as `tabStops` (itself when it has none), and calls
// `tabFrom(index, item, forward)` for Tab or Shift+Tab, and `arrived(index, byTab)` when one of its
// stops takes focus (`byTab`: the focus came with Tab or Shift+Tab, not with the mouse).
GridView {
    id: grid

    // True while the grid itself moves focus, so the move is not taken for the Tab chain's entry.
    property bool moving: false
    // How much of the grid's top is covered by things floating over it (a bar, a field): a card
    // brought into sight is brought out from under them.
    property real coveredTop: 0

    keyNavigationEnabled: true
    boundsBehavior: Flickable.StopAtBounds
    highlightFollowsCurrentItem: false
    // The key handling above moves the current card; keep it in sight.
    onCurrentIndexChanged: {
        if (currentIndex < 0)
            return
        positionViewAtIndex(currentIndex, GridView.Contain)
        const item = currentItem
        // Focus goes with the arrow keys' moves.
        if (!moving && activeFocus && item && !item.activeFocus)
            item.forceActiveFocus(Qt.TabFocusReason)
        if (item && item.y < contentY + coveredTop)
            contentY = Math.max(originY - topMargin, item.y - coveredTop)
    }

    T.ScrollBar.vertical: T.ScrollBar { }

    function stopsOf(item) {
        return item ? (item.tabStops !== undefined ? item.tabStops : [item]) : []
    }

    function focusIndex(index, lastStop, reason) {
        moving = true
        currentIndex = index
        const stops = stopsOf(currentItem)
        if (stops.length > 0) {
            const stop = stops[lastStop ? stops.length - 1 : 0]
            // Becoming current may already have handed the card's scope focus to this stop, with
            // no keyboard reason and so no ring; give it again with the reason it came by.
            if (stop.activeFocus && stop.focusReason !== reason)
                stop.focus = false
            stop.forceActiveFocus(reason)
        }
        moving = false
    }

    // Tab or Shift+Tab on `item`, one of the stops of card `index`.
    function tabFrom(index, item, forward) {
        const stops = stopsOf(itemAtIndex(index))
        const at = stops.indexOf(item)
        const next = at + (forward ? 1 : -1)
        if (at >= 0 && next >= 0 && next < stops.length) {
            moving = true
            stops[next].forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
            moving = false
        } else if (forward && index + 1 < count) {
            focusIndex(index + 1, false, Qt.TabFocusReason)
        } else if (!forward && index > 0) {
            focusIndex(index - 1, true, Qt.BacktabFocusReason)
        } else {
            leave(forward)
        }
    }

    // Out of the grid, to whatever comes before or after it on the screen.
    function leave(forward) {
        const reason = forward ? Qt.TabFocusReason : Qt.BacktabFocusReason
        let item = grid
        for (let i = 0; i < 1000; ++i) {
            item = item.nextItemInFocusChain(forward)
            if (!item || !isInside(item) || item === grid)
                break
        }
        if (item && !isInside(item))
            item.forceActiveFocus(reason)
        else if (count > 0) // nothing else takes focus: round to the other end
            focusIndex(forward ? 0 : count - 1, !forward, reason)
    }

    function isInside(item) {
        for (let at = item; at; at = at.parent)
            if (at === grid)
                return true
        return false
    }

    // Card `index` took focus. From the Tab chain, which knows nothing of the order of the cards
    // built so far, focus goes on to the card last visited instead.
    function arrived(index, byTab) {
        if (moving || !byTab || index === currentIndex) {
            currentIndex = index
            return
        }
        Qt.callLater(focusIndex, Math.max(0, Math.min(currentIndex, count - 1)), false, Qt.TabFocusReason)
    }
}
