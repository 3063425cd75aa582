import QtQuick
import QtQuick.Controls.Basic as T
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
            // A destination is a button, so Tab reaches it and Space or Enter chooses it.
            delegate: T.AbstractButton {
                id: destination
                required property var modelData
                required property int index
                readonly property bool selected: index === rail.selectedIndex

                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 80
                implicitHeight: 56
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                text: modelData.label

                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.label
                Accessible.selectable: true
                Accessible.selected: selected
                Accessible.checkable: true
                Accessible.checked: selected
                Accessible.onPressAction: rail.chosen(index)

                onClicked: rail.chosen(index)
                Keys.onReturnPressed: event => { if (!event.isAutoRepeat) destination.clicked() }
                Keys.onEnterPressed: event => { if (!event.isAutoRepeat) destination.clicked() }

                background: null
                contentItem: Item {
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
                            opacity: destination.pressed ? Theme.pressedOpacity
                                   : destination.visualFocus ? Theme.focusOpacity
                                   : destination.hovered ? Theme.hoverOpacity : 0
                        }
                        Icon {
                            anchors.centerIn: parent
                            name: destination.modelData.icon
                            filled: destination.selected
                            color: destination.selected ? Theme.onSecondaryContainer : Theme.onSurfaceVariant
                        }
                        FocusRing {
                            targetRadius: parent.radius
                            shown: destination.visualFocus
                        }
                    }
                    AppText {
                        anchors.top: indicator.bottom
                        anchors.topMargin: 4
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: destination.modelData.label
                        font: Theme.labelMedium
                        color: destination.selected ? Theme.onSurface : Theme.onSurfaceVariant
                        Accessible.ignored: true // the destination itself carries this label as its name
                    }
                }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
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
