import QtQuick
import Zorvane

// A related title under the tab "مشابه": its poster with the title over a dark fade, bordered and
// without elevation. The whole card opens the title.
Item {
    id: card

    property string title: ""
    property string posterUrl: ""

    signal tapped()

    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: card.tapped()
    Keys.onReturnPressed: event => { if (!event.isAutoRepeat) card.tapped() }
    Keys.onEnterPressed: event => { if (!event.isAutoRepeat) card.tapped() }
    Keys.onSpacePressed: event => { if (!event.isAutoRepeat) card.tapped() }

    Item {
        id: frame
        anchors.fill: parent

        PosterImage {
            anchors.fill: parent
            radius: 8
            url: card.posterUrl
        }
        Rectangle {
            anchors.fill: parent
            radius: 8
            gradient: Gradient {
                GradientStop { position: 0.0; color: "transparent" }
                GradientStop { position: 0.6; color: "transparent" }
                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.8) }
            }
        }
        AppText {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 8
            text: card.title
            font.family: Theme.bodyFamily
            font.pixelSize: Theme.bodyMedium.pixelSize
            font.weight: Font.Bold
            color: "white"
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            // The card carries the title as its name.
            Accessible.ignored: true
            // A thin dark edge keeps the title readable over a light poster.
            style: Text.Outline
            styleColor: Qt.rgba(0, 0, 0, 0.45)
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 8
        color: "transparent"
        border.width: 1
        border.color: Theme.outlineVariant
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.tapped()
    }
    FocusRing {
        targetRadius: 8
        shown: card.activeFocus
    }
}
