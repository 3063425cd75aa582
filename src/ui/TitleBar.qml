import QtQuick
import Zorvane

// A page's own title bar: the title centred on the surface colour, and on screens pushed over
// another one, the way back at the start edge.
Rectangle {
    id: bar

    property string title
    property alias titleItem: label
    property font titleFont: Theme.titleLarge
    // A back arrow at the start edge, for screens pushed over another.
    property bool showBack: false

    implicitHeight: 64
    color: Theme.surface

    AppText {
        id: label
        anchors.centerIn: parent
        text: bar.title
        font: bar.titleFont
        horizontalAlignment: Text.AlignHCenter
        heading: true
    }

    IconButton {
        objectName: "backButton"
        visible: bar.showBack
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left // mirrored: the start edge, the right in our layout
        anchors.leftMargin: 8
        iconName: "arrow_forward" // "back" points to the start edge, the right, in our layout
        tooltip: "بازگشت"
        onClicked: Navigator.back()
    }
}
