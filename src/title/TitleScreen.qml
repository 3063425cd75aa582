import QtQuick
import Zorvane

// One title, opened from any screen that shows titles. For now only its frame: the title bar with
// the name it was opened with and the way back.
Rectangle {
    id: screen

    property real animeId: 0
    property string animeTitle: ""

    color: Theme.surface

    TitleBar {
        anchors.left: parent.left
        anchors.right: parent.right
        title: screen.animeTitle
        showBack: true
    }
}
