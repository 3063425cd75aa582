import QtQuick
import Zorvane

// One tab of the title screen's tab bar, underlined while it is the one shown.
ButtonBase {
    id: tab

    property bool selected: false

    radius: 4
    labelColor: selected ? Theme.primary : Theme.onSurfaceVariant
    font: Theme.titleSmall
    Accessible.selected: selected

    Rectangle {
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 16
        height: 3
        radius: 1.5
        color: Theme.primary
        visible: tab.selected
    }
}
