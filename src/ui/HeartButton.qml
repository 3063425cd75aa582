import QtQuick
import Zorvane

// The watchlist heart over a poster: an outlined white heart, or a filled red one when the title
// is in the watchlist. Its name says which, for screen readers.
IconButton {
    property bool inWatchlist: false

    implicitWidth: 36
    implicitHeight: 36
    iconSize: 20
    filledIcon: true
    fillColor: Qt.rgba(0, 0, 0, 0.5)
    iconName: inWatchlist ? "favorite" : "favorite_border"
    iconColor: inWatchlist ? Qt.rgba(244 / 255, 67 / 255, 54 / 255, 1) : "white"
    tooltip: inWatchlist ? "حذف از لیست تماشا" : "افزودن به لیست تماشا"
}
