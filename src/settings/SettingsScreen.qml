import QtQuick
import Zorvane

// The settings screen, pushed over the shell.
Rectangle {
    color: Theme.surface

    TitleBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "تنظیمات"
    }
    IconButton {
        anchors.verticalCenter: bar.verticalCenter
        anchors.left: parent.left
        anchors.leftMargin: 8
        iconName: "arrow_forward" // "back" points to the start edge, the right, in our layout
        tooltip: "بازگشت"
        onClicked: Navigator.pop()
    }
}
