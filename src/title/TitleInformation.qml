import QtQuick
import Zorvane

// A title's poster, name, year, air status, rating, story and genres, top to bottom, with the
// watchlist heart next to the name for a logged-in user.
Column {
    id: info

    property string posterUrl: ""
    property string name: ""
    property string yearText: ""
    property string airStatus: ""
    property string ratingText: ""
    property string story: ""
    property var genres: []
    property bool heartShown: false
    property bool inWatchlist: false
    property bool heartBusy: false

    signal heartClicked()
    signal genreClicked(int index)
    // A control in here took keyboard focus and should be scrolled into view.
    signal focusedItem(Item item)

    readonly property color faded: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.8)

    PosterImage {
        id: poster
        objectName: "titlePoster"
        width: info.width
        height: 450
        url: info.posterUrl
        radius: 8
    }
    Item { width: 1; height: 16 }
    Item {
        width: info.width
        height: Math.max(nameText.implicitHeight, heart.visible ? heart.height : 0)
        AppText {
            id: nameText
            objectName: "titleName"
            anchors.left: parent.left
            anchors.right: heart.visible ? heart.left : parent.right
            anchors.rightMargin: heart.visible ? 8 : 0
            anchors.verticalCenter: parent.verticalCenter
            text: "نام انیمه : " + info.name
            font.family: Theme.headlineSmall.family
            font.pixelSize: Theme.headlineSmall.pixelSize
            font.weight: Font.Bold
            wrapMode: Text.Wrap
            heading: true
        }
        IconButton {
            id: heart
            objectName: "titleHeart"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: info.heartShown
            enabled: !info.heartBusy
            implicitWidth: 40
            implicitHeight: 40
            iconSize: 30
            filledIcon: true
            iconName: info.inWatchlist ? "favorite" : "favorite_border"
            iconColor: info.inWatchlist ? Qt.rgba(211 / 255, 47 / 255, 47 / 255, 1) : Theme.onSurface
            tooltip: info.inWatchlist ? "حذف از لیست تماشا" : "افزودن به لیست تماشا"
            onClicked: info.heartClicked()
            onActiveFocusChanged: if (activeFocus) info.focusedItem(heart)
        }
    }
    Item { width: 1; height: 8 }
    AppText {
        objectName: "titleYear"
        width: info.width
        text: "سال انتشار: " + info.yearText
        color: info.faded
        wrapMode: Text.Wrap
    }
    Item { width: 1; height: 4; visible: info.airStatus !== "" }
    AppText {
        objectName: "titleAirStatus"
        width: info.width
        visible: info.airStatus !== ""
        text: "وضعیت پخش: " + info.airStatus
        color: info.faded
        wrapMode: Text.Wrap
    }
    Item { width: 1; height: 4 }
    AppText {
        objectName: "titleRating"
        width: info.width
        text: "امتیاز IMDB: " + info.ratingText
        color: info.faded
        wrapMode: Text.Wrap
    }
    Item { width: 1; height: 16 }
    AppText {
        width: info.width
        text: "داستان:"
        font.family: Theme.bodyMedium.family
        font.pixelSize: Theme.titleMedium.pixelSize
        font.weight: Font.Bold
        heading: true
    }
    Item { width: 1; height: 8 }
    AppText {
        objectName: "titleStory"
        width: info.width
        text: info.story
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignJustify
    }
    Item { width: 1; height: 16; visible: info.genres.length > 0 }
    Flow {
        width: info.width
        spacing: 8
        visible: info.genres.length > 0
        Repeater {
            model: info.genres
            ButtonBase {
                id: chip
                required property int index
                required property string modelData
                objectName: "genreChip" + index
                text: modelData
                radius: 20
                fillColor: Theme.primaryContainer
                labelColor: Theme.onPrimaryContainer
                font: Theme.labelLarge
                onClicked: info.genreClicked(index)
                onActiveFocusChanged: if (activeFocus) info.focusedItem(chip)
            }
        }
    }
}
