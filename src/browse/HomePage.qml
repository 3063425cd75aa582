import QtQuick
import Zorvane

// The page "خانه" of the main shell: an app bar with a reload button, the featured carousel and the
// titled sections of poster cards. It lives as long as the shell and keeps its place meanwhile.
Rectangle {
    id: page
    objectName: "homePage"

    readonly property alias model: homeModel
    readonly property alias content: content

    // The section grid's geometry: columns at most 200 wide, 16 between them and around the grid.
    readonly property real gridWidth: Math.max(0, width - 32)
    readonly property int columns: Math.max(1, Math.ceil(gridWidth / (200 + 16)))
    readonly property real cardWidth: Math.max(1, (gridWidth - 16 * (columns - 1)) / columns)
    readonly property real cardHeight: cardWidth / 0.65
    readonly property real headerHeight: 56

    color: Theme.surface

    HomePageModel {
        id: homeModel
        columns: page.columns
        // Covered by another screen or page, or the window minimised: the carousel waits.
        shown: page.visible && WindowPresence.shown
        onMessage: text => SnackBars.show(text, page)
        onCarouselAdvance: if (content.headerItem) content.headerItem.advance()
    }

    Rectangle {
        id: appBar
        anchors.left: parent.left
        anchors.right: parent.right
        height: 64
        color: Theme.surface
        z: 2

        AppText {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: "صفحه اصلی"
            font: Theme.titleLarge
            heading: true
        }
        IconButton {
            id: reloadButton
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            iconName: "refresh"
            tooltip: "بارگذاری مجدد"
            onClicked: homeModel.reload()
        }
    }

    HomeLoadingPlaceholder {
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: homeModel.loading
        columns: page.columns
        cardWidth: page.cardWidth
    }

    Column {
        id: errorView
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 16
        visible: !homeModel.loading && homeModel.errorText !== ""

        AppText {
            width: parent.width
            text: homeModel.errorText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        FilledButton {
            anchors.horizontalCenter: parent.horizontalCenter
            iconName: "refresh"
            text: "تلاش مجدد"
            onClicked: homeModel.reload()
        }
    }

    // Rows are laid out again for a new width or a reload: the card that had keyboard focus gets
    // it back once its row is made again, rather than focus being lost with the old row.
    Connections {
        target: homeModel.rows
        property var focusedCard: null
        function onModelAboutToBeReset() {
            let item = page.Window.activeFocusItem
            while (item && item.objectName !== "homeCard")
                item = item.parent
            focusedCard = item ? { "section": item.modelData.section, "index": item.modelData.index } : null
        }
        function onPageApplied() {
            const card = focusedCard
            focusedCard = null
            if (card)
                content.focusCard(card.section, card.index)
        }
    }

    ListView {
        id: content

        // Keyboard order over the rows: a header's "نمایش بیشتر", then each card and its heart.
        // Rows come and go as they scroll, so the way from one to the next goes through here.
        function stopsOf(row) {
            positionViewAtIndex(row, ListView.Contain)
            const item = itemAtIndex(row)
            return item ? item.stopCount : 0
        }
        function focusStop(row, stop) {
            positionViewAtIndex(row, ListView.Contain)
            const item = itemAtIndex(row)
            if (item)
                item.focusStop(stop)
        }
        // From stop `stop` of `row` to the next (or previous) one; false past either end.
        function step(row, stop, forward) {
            let r = row
            let s = stop + (forward ? 1 : -1)
            while (r >= 0 && r < count) {
                const n = stopsOf(r)
                if (s >= 0 && s < n) {
                    focusStop(r, s)
                    return true
                }
                r += forward ? 1 : -1
                if (r < 0 || r >= count)
                    break
                s = forward ? 0 : stopsOf(r) - 1
            }
            return false
        }
        function enterFromTop() {
            return step(0, -1, true)
        }
        function leaveAtTop() {
            if (headerItem && headerItem.visible)
                headerItem.forceActiveFocus(Qt.BacktabFocusReason)
            else
                reloadButton.forceActiveFocus(Qt.BacktabFocusReason)
        }
        // Keyboard focus to the card next to card `index` of `section`: "next", "previous", "down", "up".
        function moveToCard(section, index, direction) {
            const target = homeModel.rows.neighbour(section, index, direction)
            if (target.section !== undefined)
                focusCard(target.section, target.index)
        }
        // Keyboard focus to card `index` of `section`, its row brought into view first.
        function focusCard(section, index) {
            const row = homeModel.rows.rowOfCard(section, index)
            if (row < 0)
                return
            positionViewAtIndex(row, ListView.Contain)
            const item = itemAtIndex(row)
            if (item)
                item.focusCard(index)
        }

        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: !homeModel.loading && homeModel.errorText === ""
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: homeModel.rows
        // No current row: the list would give keyboard focus to its current row whenever the rows
        // are laid out again (a new width, a reload), taking it from the carousel or a card.
        currentIndex: -1
        // Rows are made as they scroll into view, none kept ready beyond the edges: each row
        // holds six decoded posters and their textures.
        cacheBuffer: 0

        header: HomeCarousel {
            width: content.width
            visible: homeModel.slides.length > 0
            height: visible ? implicitHeight : 0
            slides: homeModel.slides
            currentIndex: homeModel.carouselIndex
            heartsShown: homeModel.heartsShown
            watchlistIds: homeModel.watchlistIds
            onCurrentIndexChanged: homeModel.carouselIndex = currentIndex
            onOpened: index => homeModel.openSlide(index)
            onHeartClicked: index => homeModel.toggleSlide(index)
            onMovedByUser: homeModel.restartCarouselTimer()
            Keys.onTabPressed: event => { event.accepted = content.enterFromTop() }
            Keys.onBacktabPressed: reloadButton.forceActiveFocus(Qt.BacktabFocusReason)
        }
        footer: Item { width: 1; height: 20 }

        delegate: HomeRow {
            required property int index
            required property var model
            rowIndex: index
            kind: model.kind
            section: model.section
            title: model.title
            cataloguePath: model.cataloguePath
            first: model.first
            sectionSize: model.sectionSize
            cards: model.cards
            width: content.width
            headerHeight: page.headerHeight
            cardWidth: page.cardWidth
            cardHeight: page.cardHeight
            heartsShown: homeModel.heartsShown
            watchlistIds: homeModel.watchlistIds
            onOpenSection: section => homeModel.openSection(section)
            onOpenCard: (section, index) => homeModel.openCard(section, index)
            onToggleCard: (section, index) => homeModel.toggleCard(section, index)
            onStepFocus: (row, stop, forward) => {
                if (!content.step(row, stop, forward) && !forward)
                    content.leaveAtTop()
            }
            onMoveCard: (section, index, direction) => content.moveToCard(section, index, direction)
        }
    }

    // The header of the section being scrolled through stays at the top until the next
    // section's header pushes it away.
    HomeSectionHeader {
        id: pinned

        readonly property int topRow: content.indexAt(content.width / 2, content.contentY + 1)
        readonly property int headerRow: topRow >= 0 ? homeModel.rows.headerRowOf(topRow) : -1
        readonly property var headerItem: headerRow >= 0 ? content.itemAtIndex(headerRow) : null
        readonly property int nextHeaderRow: headerRow >= 0 ? homeModel.rows.nextHeaderRow(headerRow) : -1
        readonly property var nextItem: nextHeaderRow >= 0 ? content.itemAtIndex(nextHeaderRow) : null

        anchors.left: content.left
        anchors.right: content.right
        height: page.headerHeight
        z: 1
        visible: content.visible && headerRow >= 0 && (!headerItem || headerItem.y < content.contentY - 0.5)
        y: content.y + (nextItem ? Math.min(0, nextItem.y - content.contentY - height) : 0)
        section: headerRow >= 0 ? homeModel.rows.sectionOfRow(headerRow) : -1
        title: section >= 0 ? homeModel.rows.sectionTitle(section) : ""
        cataloguePath: section >= 0 ? homeModel.rows.sectionPath(section) : ""
        // A copy of the header in the list: the keyboard and screen readers use that one.
        copy: true
        onOpenSection: section => homeModel.openSection(section)
    }
}
