import QtQuick
import Zorvane

// Every title of one catalogue path, opened by "نمایش بیشتر" on the home page. For now only its
// frame: the title bar with the section's title and the way back.
Rectangle {
    id: screen

    property string cataloguePath: ""
    property string sectionTitle: ""

    color: Theme.surface

    TitleBar {
        anchors.left: parent.left
        anchors.right: parent.right
        title: screen.sectionTitle
        showBack: true
    }
}
