import QtQuick
import Zorvane

// Plays one media file. For now it only names the file it was opened with, and leads back.
Rectangle {
    id: screen

    property string url: ""

    color: Theme.surface

    TitleBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "پخش آنلاین"
        showBack: true
    }
    AppText {
        objectName: "playerUrl"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 24
        text: screen.url
        // An address reads left to right whatever the layout.
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.WrapAnywhere
    }
}
