import QtQuick
import Qt5Compat.GraphicalEffects
import Zorvane

// A raised card: a rounded surface with a soft shadow below, holding its content within a margin.
Item {
    id: root

    default property alias content: body.data
    property real padding: 24
    property real radius: 12
    readonly property color color: Theme.surfaceContainerLow

    implicitHeight: body.childrenRect.height + 2 * padding

    RectangularGlow {
        anchors.fill: surface
        anchors.topMargin: 3
        anchors.bottomMargin: -3
        glowRadius: 6
        spread: 0.1
        cornerRadius: root.radius + glowRadius
        color: Qt.rgba(Theme.shadow.r, Theme.shadow.g, Theme.shadow.b, Theme.dark ? 0.5 : 0.18)
    }

    Rectangle {
        id: surface
        anchors.fill: parent
        radius: root.radius
        color: root.color
    }

    // Children take its width; the card grows with their height.
    Item {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: root.padding
    }
}
