import QtQuick
import Zorvane

// A title's poster filling its box: under a sheen while it loads, and a picture icon on the
// highest surface colour when there is no URL, the URL is not a web address (nothing is loaded
// then), or the picture cannot be fetched or decoded.
Item {
    id: poster
    objectName: "posterImage"

    property string url: ""
    // The URL that is loaded: empty unless `url` is http or https with a host.
    readonly property url pictureUrl: PictureUrl.of(url)
    readonly property bool failed: pictureUrl.toString() === "" || image.status === Image.Error

    Accessible.ignored: true

    Image {
        id: image
        objectName: "posterPicture"
        anchors.fill: parent
        // Only once the box has a size, so the picture is decoded once, at the size it is shown.
        source: poster.width > 0 && poster.height > 0 ? poster.pictureUrl : ""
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
