import QtQuick
import Zorvane

// A page's own title bar: the title centred on the surface colour.
Rectangle {
    id: bar

    property string title
    property alias titleItem: label

    implicitHeight: 64
    color: Theme.surface

    Text {
        id: label
        anchors.centerIn: parent
        text: bar.title
        font: Theme.titleLarge
        color: Theme.onSurface
        horizontalAlignment: Text.AlignHCenter
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
}
