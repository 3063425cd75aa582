import QtQuick
import Zorvane

// Stands in for a page whose content is not built yet: its title bar and its icon.
Rectangle {
    id: page

    property string title
    property string iconName

    color: Theme.surface

    TitleBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: page.title
    }
    Icon {
        anchors.centerIn: parent
        name: page.iconName
        size: 96
        color: Theme.onSurfaceVariantFaint
    }
}
