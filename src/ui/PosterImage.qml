import QtQuick
import Zorvane

// A title's poster filling its box: under a sheen while it loads, and a picture icon on the
// highest surface colour when there is no URL or the picture cannot be fetched or decoded.
Item {
    id: poster

    property string url: ""
    readonly property bool failed: url === "" || image.status === Image.Error

    Accessible.ignored: true

    Image {
        id: image
        anchors.fill: parent
        // Only once the box has a size, so the picture is decoded once, at the size it is shown.
        source: poster.width > 0 && poster.height > 0 ? poster.url : ""
        sourceSize: Qt.size(Math.ceil(poster.width), Math.ceil(poster.height))
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        visible: status === Image.Ready
    }
    ShimmerPlaceholder {
        anchors.fill: parent
        visible: !poster.failed && image.status !== Image.Ready
        Rectangle { anchors.fill: parent }
    }
    Rectangle {
        anchors.fill: parent
        visible: poster.failed
        color: Theme.surfaceContainerHighest
        Icon {
            anchors.centerIn: parent
            name: "image"
            filled: true
            size: 40
            color: Theme.onSurfaceVariant
        }
    }
}
