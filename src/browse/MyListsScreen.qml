import QtQuick
import Zorvane

// The page "لیست من" of the main shell: the watchlist and the viewing history in two tabs, under a
// frosted bar with the clear and reload buttons. The shell makes it afresh each time it is shown.
Rectangle {
    id: page
    objectName: "myListsScreen"

    readonly property alias model: listsModel
    readonly property int columns: listsModel.columnsFor(width)
    readonly property real barHeight: 56
    readonly property real tabBarHeight: 48
    readonly property real topInset: barHeight + tabBarHeight
    readonly property bool showsLists: !listsModel.loading && listsModel.errorText === ""
    readonly property var grids: [watchlistGrid, historyGrid]
    readonly property Item currentGrid: grids[listsModel.tabIndex]

    color: Theme.surface

    MyListsScreenModel {
        id: listsModel
        onMessage: text => SnackBars.show(text, page)
    }

    // Back from a title screen opened here: the lists may have changed there.
    onVisibleChanged: if (visible) listsModel.shownAgain()

    function showTab(index) {
        listsModel.tabIndex = index
        tabStrip.choose(index, Qt.ShortcutFocusReason)
    }

    // The question and the list it is about are fixed when the button is pressed.
    function askClear() {
        const type = listsModel.tabIndex
        Dialogs.confirm(page, "پاک کردن لیست", "آیا از پاک کردن تمام انیمه\u200Cهای این لیست مطمئن هستید؟",
                        [{ "text": "خیر", "value": false }, { "text": "بله", "value": true }], true,
                        function(value) { if (value === true) listsModel.clearList(type) })
    }
    // The title is picked by its row when the button is pressed; the model keeps its id, which a
    // JavaScript number could not carry exactly.
    function askRemove(row) {
        if (!listsModel.pickForHistoryRemoval(row))
            return
        Dialogs.confirm(page, "حذف از تاریخچه", "آیا از حذف این انیمه از تاریخچه مطمئن هستید؟",
                        [{ "text": "خیر", "value": false }, { "text": "بله", "value": true }], true,
                        function(value) { if (value === true) listsModel.removePickedFromHistory() })
    }
    function showInfo(title) {
        quickInfo.rows = [{ "label": "نام انیمه:", "value": title }]
        quickInfo.open()
    }

    // Ctrl+Tab and Ctrl+Shift+Tab go to the other tab, wherever the keyboard is on the page.
    Shortcut {
        sequences: ["Ctrl+Tab", "Ctrl+Shift+Tab", "Ctrl+Shift+Backtab"]
        context: Qt.WindowShortcut
        enabled: page.visible && Dialogs.openCount === 0
        onActivated: page.showTab(1 - listsModel.tabIndex)
    }

    // The bar: transparent over the page, its background the content blurred behind it. It comes
    // first in the keyboard order, and is drawn over the content.
    FrostedPanel {
        z: 1
        anchors.left: parent.left
        anchors.right: parent.right
        height: page.topInset
        blurSource: content
        tintOpacity: 0.75
        radius: 0
        bordered: false
    }
    Item {
        id: bar
        z: 2
        anchors.left: parent.left
        anchors.right: parent.right
        height: page.barHeight

        AppText {
            anchors.left: parent.left // mirrored: the start edge, the right in our layout
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: "لیست\u200Cهای من"
            font.family: Theme.bodyFamily
            font.pixelSize: Theme.titleLarge.pixelSize
            font.weight: Font.Bold
            heading: true
        }
        Row {
            anchors.right: parent.right // mirrored: the end edge
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            IconButton {
                id: clearButton
                objectName: "clearButton"
                iconName: "delete_forever"
                tooltip: "پاک کردن لیست فعلی"
                enabled: listsModel.clearEnabled
                opacity: enabled ? 1 : 0.38
                onClicked: page.askClear()
            }
            IconButton {
                id: reloadButton
                objectName: "reloadButton"
                iconName: "refresh"
                tooltip: "بارگذاری مجدد"
                onClicked: listsModel.reload()
            }
        }
    }
    TabStrip {
        id: tabStrip
        objectName: "listTabs"
        z: 2
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: page.tabBarHeight
        tabs: ["لیست تماشا", "تاریخچه"]
        currentIndex: listsModel.tabIndex
        onChosen: index => listsModel.tabIndex = index
        // From the last tab into the shown list (whose cards come and go as it scrolls).
        onwards: () => page.showsLists && page.currentGrid.enter(true)
    }

    // Everything the frosted bar blurs as it scrolls under it.
    Item {
        id: content
        anchors.fill: parent

        MyListsGrid {
            id: watchlistGrid
            objectName: "watchlistGrid"
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            visible: page.showsLists && listsModel.tabIndex === 0 && count > 0
            entries: listsModel.watchlist
            listType: 0
            columns: page.columns
            topInset: page.topInset
            onOpened: row => listsModel.openEntry(0, row)
            onHeartClicked: row => listsModel.toggleWatchlist(0, row)
            onInfoRequested: title => page.showInfo(title)
            onLeftForward: page.leaveForward()
            onLeftBackward: tabStrip.focusLast(Qt.BacktabFocusReason)
        }
        MyListsGrid {
            id: historyGrid
            objectName: "historyGrid"
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            visible: page.showsLists && listsModel.tabIndex === 1 && count > 0
            entries: listsModel.history
            listType: 1
            columns: page.columns
            topInset: page.topInset
            onOpened: row => listsModel.openEntry(1, row)
            onHeartClicked: row => listsModel.toggleWatchlist(1, row)
            onRemoveClicked: row => page.askRemove(row)
            onInfoRequested: title => page.showInfo(title)
            onLeftForward: page.leaveForward()
            onLeftBackward: tabStrip.focusLast(Qt.BacktabFocusReason)
        }

        // An empty tab: its symbol and a line saying so.
        Column {
            objectName: "emptyView"
            anchors.centerIn: parent
            anchors.verticalCenterOffset: page.topInset / 2
            width: parent.width - 48
            spacing: 24
            visible: page.showsLists && page.currentGrid.count === 0

            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: listsModel.tabIndex === 0 ? "favorite_border" : "history"
                size: 100
                color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.4)
            }
            AppText {
                width: parent.width
                text: listsModel.tabIndex === 0 ? "لیست تماشای شما خالی است." : "تاریخچه شما خالی است."
                font.family: Theme.bodyFamily
                font.pixelSize: 18
                color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.7)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }

        // The failed load, or the request to log in.
        Column {
            id: errorView
            objectName: "errorView"
            anchors.centerIn: parent
            anchors.verticalCenterOffset: page.topInset / 2
            width: parent.width - 48
            spacing: 24
            visible: !listsModel.loading && listsModel.errorText !== ""

            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: listsModel.loginRequested ? "login" : "error_outline"
                size: 80
                color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.5)
            }
            AppText {
                width: parent.width
                text: listsModel.errorText
                font.family: Theme.bodyFamily
                font.pixelSize: 18
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            FilledButton {
                objectName: "retryButton"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: !listsModel.loginRequested
                iconName: "refresh"
                text: "تلاش مجدد"
                onClicked: listsModel.reload()
            }
        }

        // Twelve cards in the grid's geometry while the lists load.
        ShimmerPlaceholder {
            objectName: "loadingPlaceholder"
            anchors.fill: parent
            anchors.topMargin: page.topInset + 16
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            visible: listsModel.loading
            clip: true

            Grid {
                columns: page.columns
                spacing: 16
                Repeater {
                    model: 12
                    SheenShape {
                        width: watchlistGrid.cardWidth
                        height: watchlistGrid.cardWidth / 0.65
                        radius: 12
                    }
                }
            }
        }
    }

    QuickInfoSheet {
        id: quickInfo
        blurSource: content
    }

    // Tab past the last card goes on to whatever follows the page, as it would without the grid.
    function leaveForward() {
        const next = pageEnd.nextItemInFocusChain(true)
        if (next)
            next.forceActiveFocus(Qt.TabFocusReason)
    }
    Item { id: pageEnd }
}
