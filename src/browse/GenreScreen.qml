import QtQuick
import Zorvane

// Every title of one genre, opened by a genre chip. For now only its frame: the title bar with
// the genre's name and the way back.
Rectangle {
    id: screen

    property string slug: ""
    property string genreName: ""

    color: Theme.surface

    TitleBar {
        anchors.left: parent.left
        anchors.right: parent.right
        title: screen.genreName
        showBack: true
    }
}
