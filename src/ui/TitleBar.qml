import QtQuick
import Zorvane

// A page's own title bar: the title centred on the surface colour.
Rectangle {
    id: bar

    property string title
    property alias titleItem: label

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
}
