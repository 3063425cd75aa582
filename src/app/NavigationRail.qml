import QtQuick
import QtQuick.Layouts
import Zorvane

// The shell's rail: five destinations with labels, the settings button at its foot.
Rectangle {
    id: rail

    property int selectedIndex: 0
    readonly property var destinations: [
        { "label": "ژانرها", "icon": "category" },
        { "label": "جستجو", "icon": "search" },
        { "label": "خانه", "icon": "home" },
        { "label": "لیست من", "icon": "video_library" },
        { "label": "حساب کاربری", "icon": "person" }
    ]

    signal chosen(int index)
    signal settingsRequested()

    implicitWidth: 80
    color: Theme.surface

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 12
        anchors.bottomMargin: 8
        spacing: 12

        Repeater {
            model: rail.destinations
            delegate: Item {
                id: destination
                required property var modelData
                required property int index
                readonly property bool selected: index === rail.selectedIndex

                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 80
                implicitHeight: 56

                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.label
                Accessible.selectable: true
                Accessible.selected: selected
                Accessible.checkable: true
                Accessible.checked: selected
                Accessible.onPressAction: rail.chosen(index)

                Rectangle {
                    id: indicator
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 0
                    width: 56
                    height: 32
                    radius: 16
                    color: destination.selected ? Theme.secondaryContainer : "transparent"
                    Rectangle {
                        anchors.fill: parent
                        radius: parent.radius
                        color: Theme.onSurface
                        opacity: area.pressed ? 0.12 : area.containsMouse ? 0.08 : 0
                    }
                    Icon {
                        anchors.centerIn: parent
                        name: destination.modelData.icon
                        filled: destination.selected
                        color: destination.selected ? Theme.onSecondaryContainer : Theme.onSurfaceVariant
                    }
                }
                Text {
                    anchors.top: indicator.bottom
                    anchors.topMargin: 4
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: destination.modelData.label
                    font: Theme.labelMedium
                    color: destination.selected ? Theme.onSurface : Theme.onSurfaceVariant
                    Accessible.ignored: true
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: rail.chosen(destination.index)
                }
            }
        }

        Item { Layout.fillHeight: true }

        IconButton {
            Layout.alignment: Qt.AlignHCenter
            iconName: "settings"
            tooltip: "تنظیمات"
            onClicked: rail.settingsRequested()
        }
    }
}
