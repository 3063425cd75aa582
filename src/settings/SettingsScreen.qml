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
        showBack: true
    }
}
