import QtQuick
import Zorvane

// A title's poster card in one of four variants: "home" (home sections), "grid" (section and genre
// grids), "search" (search results) and "list" (watchlist and history). The screen gives the texts
// and says what a tap, a long press and the buttons do. Inside, sides are physical: the title's
// side comes from TitleAlignment, which already speaks in left and right.
Item {
    id: card

    property string variant: "home"
    property string title: ""
    property string posterUrl: ""
    property string ratingLine: ""
    property int titleAlignment: Text.AlignRight
    // Whether a tap does anything (a title without an id cannot be opened).
    property bool openable: true
    property bool heartShown: false
    property bool inWatchlist: false
    property bool removeShown: false
    // The buttons are made only while they are shown: most cards never show the removal, and
    // none shows the heart to a visitor who has not logged in.
    readonly property Item heart: heartLoader.item
    readonly property Item removeButton: removeLoader.item

    signal tapped()
    signal longPressed()
    signal heartClicked()
    signal removeClicked()
    // With `leadsTab`, Tab and Shift+Tab on the card or its buttons are left to the screen, which
    // leads the keyboard through a list whose items come and go as it scrolls.
    property bool leadsTab: false
    signal tabbed(Item from, bool forward)

    readonly property var looks: ({
        "home": { "dim": false, "elevation": 1, "radius": 12, "fadeFrom": 0.6, "fadeTo": 0.8,
                  "font": Theme.bodyMedium, "shadow": 0.87, "lines": 2, "centred": false,
                  "rating": false, "ratingSize": 0, "ratingGap": 0 },
        "grid": { "dim": true, "elevation": 3, "radius": 12, "fadeFrom": 0.55, "fadeTo": 0.85,
                  "font": Theme.bodyMedium, "shadow": 1, "lines": 1, "centred": true,
                  "rating": true, "ratingSize": 10, "ratingGap": 2 },
        "search": { "dim": true, "elevation": 3, "radius": 12, "fadeFrom": 0.55, "fadeTo": 0.85,
                    "font": Qt.font({ "family": Theme.bodyFamily, "pixelSize": 14 }), "shadow": 1,
                    "lines": 1, "centred": false, "rating": true, "ratingSize": 12, "ratingGap": 4 },
        "list": { "dim": true, "elevation": 4, "radius": 12, "fadeFrom": 0.55, "fadeTo": 0.85,
                  "font": Theme.bodyMedium, "shadow": 1, "lines": 2, "centred": true,
                  "rating": false, "ratingSize": 0, "ratingGap": 0 }
    })
    readonly property var look: looks[variant] || looks["home"]

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: look.rating ? title + " " + ratingLine : title
    Accessible.onPressAction: if (card.openable) card.tapped()
    Keys.onReturnPressed: event => { if (!event.isAutoRepeat && card.openable) card.tapped() }
    Keys.onEnterPressed: event => { if (!event.isAutoRepeat && card.openable) card.tapped() }
    Keys.onSpacePressed: event => { if (!event.isAutoRepeat && card.openable) card.tapped() }
    Keys.onTabPressed: event => card.tab(card, true, event)
    Keys.onBacktabPressed: event => card.tab(card, false, event)

    function tab(from, forward, event) {
        event.accepted = card.leadsTab
        // Shift+Tab may come as Tab with Shift held rather than as Backtab.
        if (card.leadsTab)
            card.tabbed(from, forward && !(event.modifiers & Qt.ShiftModifier))
    }

    // Elevation: a soft edge of shadow below and around the card.
    Rectangle {
        anchors.fill: frame
        anchors.topMargin: card.look.elevation / 2
        anchors.bottomMargin: -card.look.elevation
        anchors.leftMargin: -card.look.elevation / 2
        anchors.rightMargin: -card.look.elevation / 2
        radius: card.look.radius + card.look.elevation / 2
        color: Qt.rgba(0, 0, 0, Theme.dark ? 0.3 : 0.12)
    }

    // Each layer is rounded itself; an offscreen layer per card to clip them would cost a texture
    // per card and a redraw of it whenever anything in it changes.
    Item {
        id: frame
        anchors.fill: parent

        Rectangle {
            anchors.fill: parent
            radius: card.look.radius
            color: card.look.dim ? Qt.rgba(0, 0, 0, 0.2) : Theme.surfaceContainerLow
        }
        PosterImage {
            anchors.fill: parent
            radius: card.look.radius
            url: card.posterUrl
        }
        Rectangle {
            anchors.fill: parent
            radius: card.look.radius
            gradient: Gradient {
                GradientStop { position: 0.0; color: "transparent" }
                GradientStop { position: card.look.fadeFrom; color: "transparent" }
                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, card.look.fadeTo) }
            }
        }
        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 8
            spacing: card.look.ratingGap

            AppText {
                width: parent.width
                text: card.title
                font.family: Theme.bodyFamily
                font.pixelSize: card.look.font.pixelSize
                font.weight: Font.Bold
                color: "white"
                maximumLineCount: card.look.lines
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                horizontalAlignment: card.look.centred ? Text.AlignHCenter : card.titleAlignment
                // The card itself carries the title as its name.
                Accessible.ignored: true
                // A thin dark edge keeps the title readable over a light poster.
                style: Text.Outline
                styleColor: Qt.rgba(0, 0, 0, card.look.shadow / 2)
            }
            AppText {
                visible: card.look.rating
                width: parent.width
                text: card.ratingLine
                font.family: Theme.bodyFamily
                font.pixelSize: Math.max(1, card.look.ratingSize)
                color: Qt.rgba(1, 1, 1, 0.7)
                maximumLineCount: 1
                elide: Text.ElideRight
                horizontalAlignment: card.variant === "grid" ? Text.AlignHCenter : card.titleAlignment
                Accessible.ignored: true
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        cursorShape: card.openable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: if (card.openable) card.tapped()
        onPressAndHold: card.longPressed()
    }

    FocusRing {
        targetRadius: card.look.radius
        shown: card.activeFocus
    }

    Loader {
        id: heartLoader
        active: card.heartShown
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 4
        sourceComponent: HeartButton {
            id: heartButton
            inWatchlist: card.inWatchlist
            onClicked: card.heartClicked()
            Keys.onTabPressed: event => card.tab(heartButton, true, event)
            Keys.onBacktabPressed: event => card.tab(heartButton, false, event)
        }
    }
    Loader {
        id: removeLoader
        active: card.removeShown
        // In a row with the heart, to its left: the heart comes first for a right-to-left reader.
        anchors.top: parent.top
        anchors.right: card.heartShown ? heartLoader.left : parent.right
        anchors.topMargin: 4
        anchors.rightMargin: 4
        sourceComponent: IconButton {
            id: removeButton
            implicitWidth: 36
            implicitHeight: 36
            iconSize: 20
            filledIcon: true
            fillColor: Qt.rgba(0, 0, 0, 0.5)
            iconColor: "white"
            iconName: "delete_outline"
            tooltip: "حذف از تاریخچه"
            onClicked: card.removeClicked()
            Keys.onTabPressed: event => card.tab(removeButton, true, event)
            Keys.onBacktabPressed: event => card.tab(removeButton, false, event)
        }
    }
}
