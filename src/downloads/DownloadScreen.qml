import QtQuick
import Zorvane

// Downloads one file. For now it only names the file and its address, and leads back.
Rectangle {
    id: screen

    property string url: ""
    property string fileName: ""

    color: Theme.surface

    TitleBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "دانلود"
        showBack: true
    }
    Column {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 24
        spacing: 12

        AppText {
            objectName: "downloadFileName"
            width: parent.width
            text: screen.fileName
            font: Theme.titleMedium
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WrapAnywhere
        }
        AppText {
            objectName: "downloadUrl"
            width: parent.width
            text: screen.url
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.WrapAnywhere
        }
    }
}
