import QtQuick
import Zorvane

// A page's own title bar: the title centred on the surface colour, and on screens pushed over
// another one, the way back at the start edge.
Rectangle {
    id: bar

    property string title
    property alias titleItem: label
    property bool showsBack: false

    implicitHeight: 64
    color: Theme.surface

    AppText {
        id: label
        anchors.centerIn: parent
        text: bar.title
        font: Theme.titleLarge
        horizontalAlignment: Text.AlignHCenter
        heading: true
    }
    IconButton {
        visible: bar.showsBack
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.leftMargin: 8
        iconName: "arrow_forward" // "back" points to the start edge, the right, in our layout
        tooltip: "بازگشت"
        onClicked: Navigator.pop()
    }
}
