import QtQuick
import QtQuick.Controls.Basic as T
import Zorvane

// A screen pushed over another: a title bar with the back arrow, and one card centred in a body
// that scrolls when the window is too short. The card is never wider than `cardWidth`. A focus
// scope, so that the keyboard comes back to the field it left when a dialog closes.
FocusScope {
    id: screen

    property string title
    property real cardWidth: 450
    default property alias content: card.content
    readonly property color cardColor: card.color
    // What takes the keyboard whenever the screen comes to the top.
    property Item initialFocus: null

    T.StackView.onActivated: if (initialFocus) initialFocus.forceActiveFocus()

    Rectangle {
        anchors.fill: parent
        color: Theme.surface
    }

    TitleBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: screen.title
        showBack: true
    }

    Flickable {
        id: body
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: Math.max(height, card.height + 48)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        T.ScrollBar.vertical: T.ScrollBar { }

        ElevatedCard {
            id: card
            width: Math.min(screen.cardWidth, body.width - 48)
            x: (body.width - width) / 2
            y: Math.max(24, (body.height - height) / 2)
        }
    }
}
