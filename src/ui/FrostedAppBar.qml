import QtQuick
import Zorvane

// An app bar laid over the top of a scrolling list: what scrolls beneath it shows through,
// blurred and tinted, without a border or shadow. `bottomRadius` rounds its lower corners only.
Item {
    id: bar

    property string title
    property bool showBack: false
    property Item blurSource: null
    property real bottomRadius: 0

    implicitHeight: 56
    clip: true

    FrostedPanel {
        // Taller than the bar by the radius and cut off at its top: only the lower corners round.
        y: -bar.bottomRadius
        width: bar.width
        height: bar.height + bar.bottomRadius
        blurSource: bar.blurSource
        sourceRect: Qt.rect(bar.x, bar.y - bar.bottomRadius, width, height)
        tintOpacity: 0.75
        radius: bar.bottomRadius
        bordered: false
    }

    AppText {
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 2 * 64)
        text: bar.title
        font.family: Theme.bodyFamily
        font.pixelSize: Theme.titleLarge.pixelSize
        font.weight: Font.Bold
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        heading: true
    }

    IconButton {
        objectName: "backButton"
        visible: bar.showBack
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left // mirrored: the start edge
        anchors.leftMargin: 8
        iconName: "arrow_forward" // "back" points to the start edge, the right, in our layout
        tooltip: "بازگشت"
        onClicked: Navigator.back()
    }
}
