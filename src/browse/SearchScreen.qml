import QtQuick
import QtQuick.Controls.Basic
import Zorvane

// The page "جستجو" of the main shell: a floating field that searches the catalogue by a Latin name
// when submitted, and under it the invitation, the pending view, the results as search cards with
// hearts, or a message. It lives as long as the shell and keeps its field, query and results.
FocusScope {
    id: page
    objectName: "searchPage"

    // Whether the shell shows this page with nothing over it; on its own (a test, a capture) it is
    // shown at once, and covered while another screen is pushed over it.
    property bool shown: true
    readonly property bool active: shown && (StackView.view === null || StackView.status === StackView.Active)
    readonly property alias model: search
    readonly property alias field: field
    readonly property alias grid: grid

    // The results' geometry: one column per 180, from 1 to 10; 12 between cards and at the sides.
    readonly property int columns: search.columnsFor(width)
    readonly property real cellWidth: Math.max(1, Math.floor((width - 12) / columns))
    readonly property real cardWidth: Math.max(1, cellWidth - 12)
    readonly property real cardHeight: cardWidth / 0.65
    // Free above and below the results, so nothing hides behind the field.
    readonly property real clearance: 100

    onActiveChanged: {
        if (!active)
            return
        search.pageShown()
        // Back from a screen opened over the page, perhaps a title opened here.
        search.pageUncovered()
    }
    Component.onCompleted: if (active) search.pageShown()

    function showInfo(index) {
        infoSheet.rows = search.quickInfo(index)
        infoSheet.open()
    }

    SearchScreenModel {
        id: search
        onMessage: text => SnackBars.show(text, page)
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.surface
    }

    SearchField {
        id: field
        objectName: "searchField"
        z: 2
        x: 16
        y: 8
        width: parent.width - 32
        hint: "جستجوی انیمه..."
        blurSource: content
        filter: text => search.filterInput(text)
        onSubmitted: text => search.submit(text)
    }

    Item {
        id: content
        anchors.fill: parent

        AppText {
            objectName: "searchMessage"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 24
            y: page.clearance + (parent.height - 2 * page.clearance - height) / 2
            visible: text !== ""
            text: {
                switch (search.state) {
                case SearchScreenModel.Idle:
                    return "برای یافتن انیمه، نام آن را جستجو کنید."
                case SearchScreenModel.Failed:
                    return "خطایی رخ داد. اتصال اینترنت خود را بررسی کنید."
                case SearchScreenModel.NoResults:
                    return "نتیجه‌ای برای '" + search.query + "' یافت نشد."
                }
                return ""
            }
            font.family: Theme.bodyFamily
            font.pixelSize: 16
            color: Theme.onSurfaceVariant
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        Item {
            id: pending
            anchors.fill: parent
            visible: search.state === SearchScreenModel.Searching

            ShimmerPlaceholder {
                id: shimmer
                anchors.fill: parent

                Grid {
                    x: (parent.width - page.columns * page.cellWidth) / 2 + 6
                    y: page.clearance
                    columns: page.columns
                    spacing: 12
                    Repeater {
                        model: 12
                        SheenShape {
                            width: page.cardWidth
                            height: page.cardHeight
                            radius: 12
                        }
                    }
                }
            }

            Item {
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, lines.implicitWidth + 48)
                height: lines.implicitHeight + 40

                FrostedPanel {
                    anchors.fill: parent
                    blurSource: shimmer
                    sourceRect: Qt.rect(parent.x, parent.y, width, height)
                    tintOpacity: 0.8
                    radius: 16
                    sigma: 5
                }
                Column {
                    id: lines
                    anchors.centerIn: parent
                    width: parent.width - 48
                    spacing: 8
                    AppText {
                        width: parent.width
                        text: "در حال جستجو برای: '" + search.query + "'"
                        font: Theme.titleSmall
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                    }
                    AppText {
                        width: parent.width
                        text: "کمی زمان می‌برد، صبر کنید..."
                        font: Theme.bodySmall
                        color: Theme.onSurfaceVariant
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                    }
                }
            }
        }

        FocusGrid {
            id: grid
            objectName: "resultGrid"
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            width: page.columns * page.cellWidth
            visible: search.state === SearchScreenModel.Results
            focus: true
            coveredTop: field.y + field.height + 8
            topMargin: page.clearance
            bottomMargin: page.clearance - 12
            cellWidth: page.cellWidth
            cellHeight: page.cardHeight + 12
            model: search.results

            delegate: FocusScope {
                id: cell

                required property int index
                required property var animeId
                required property string title
                required property string posterUrl
                required property string ratingLine
                required property int titleAlignment
                required property bool inWatchlist
                readonly property var tabStops: [card, card.heart]

                width: grid.cellWidth
                height: grid.cellHeight

                AnimeCard {
                    id: card
                    objectName: "searchCard"
                    x: 6
                    width: page.cardWidth
                    height: page.cardHeight
                    focus: true
                    variant: "search"
                    title: cell.title
                    posterUrl: cell.posterUrl
                    ratingLine: cell.ratingLine
                    titleAlignment: cell.titleAlignment
                    heartShown: true
                    inWatchlist: cell.inWatchlist
                    leadsTab: true
                    onTabbed: (from, forward) => grid.tabFrom(cell.index, from, forward)
                    onActiveFocusChanged: if (activeFocus) grid.arrived(cell.index, true)
                    onTapped: search.openResult(cell.index)
                    onLongPressed: page.showInfo(cell.index)
                    onHeartClicked: search.toggleWatchlist(cell.index)
                    // The keyboard's way to the long press: the menu key.
                    Keys.onPressed: event => {
                        if (event.key === Qt.Key_Menu) {
                            event.accepted = true
                            page.showInfo(cell.index)
                        }
                    }
                }
                Binding {
                    target: card.heart
                    property: "tooltip"
                    value: "افزودن به لیست تماشا"
                }
                Connections {
                    target: card.heart
                    function onActiveFocusChanged() {
                        if (!card.heart.activeFocus)
                            return
                        const reason = card.heart.focusReason
                        // Focus handed back to the card by its scope (not by a key or the mouse)
                        // goes to the card itself, where the keyboard expects it.
                        if (reason !== Qt.TabFocusReason && reason !== Qt.BacktabFocusReason
                                && reason !== Qt.MouseFocusReason && !grid.moving) {
                            card.forceActiveFocus(Qt.TabFocusReason)
                            return
                        }
                        grid.arrived(cell.index, reason !== Qt.MouseFocusReason)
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
        sequences: [StandardKey.Find, "/"]
        enabled: page.active
        onActivated: field.takeFocus()
    }
}
