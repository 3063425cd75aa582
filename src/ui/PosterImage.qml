import QtQuick
import Zorvane

// A title's poster filling its box, with corners rounded by `radius`: under a sheen while it
// loads, and a picture icon on the highest surface colour when there is no URL, the URL is not a
// web address (nothing is loaded then), or the picture cannot be fetched or decoded.
Item {
    id: poster
    objectName: "posterImage"

    property string url: ""
    property real radius: 0
    // The URL that is loaded: empty unless `url` is http or https with a host.
    readonly property url pictureUrl: PictureUrl.of(url)
    readonly property bool failed: pictureUrl.toString() === "" || image.status === Image.Error
    readonly property bool ready: image.status === Image.Ready

    Accessible.ignored: true

    // Only the picture's texture: the shader below draws it.
    Image {
        id: image
        objectName: "posterPicture"
        anchors.fill: parent
        // Only once the box has a size, so the picture is decoded once, at the size it is shown.
        source: poster.width > 0 && poster.height > 0 ? poster.pictureUrl : ""
        // Decoded to the box's width at most, keeping its shape, and never above its own size: a
        // crop fill would decode a portrait poster for a wide slide several times taller than shown.
        sourceSize: Qt.size(Math.ceil(poster.width), 0)
        asynchronous: true
        visible: false
    }
    ShaderEffect {
        id: rounded
        anchors.fill: parent
        visible: poster.ready
        // The texture comes straight from the image: no offscreen copy of the picture.
        readonly property Item source: image
        readonly property size boxSize: Qt.size(width, height)
        readonly property real radius: Math.min(poster.radius, width / 2, height / 2)
        // What the crop leaves of the decoded picture, centred, in texture coordinates.
        readonly property rect crop: {
            const w = Math.max(1, image.implicitWidth)
            const h = Math.max(1, image.implicitHeight)
            const scale = Math.max(width / w, height / h)
            const shownW = Math.min(1, width / scale / w)
            const shownH = Math.min(1, height / scale / h)
            return Qt.rect((1 - shownW) / 2, (1 - shownH) / 2, shownW, shownH)
        }
        // Small pictures sit in the scene graph's shared atlas; the shaders read them there rather
        // than have a copy of each made outside it.
        supportsAtlasTextures: true
        vertexShader: "qrc:/shaders/roundedpicture.vert.qsb"
        fragmentShader: "qrc:/shaders/roundedpicture.frag.qsb"
    }
    // Made only while the picture loads: a loaded poster keeps no sheen behind it.
    Loader {
        anchors.fill: parent
        active: !poster.failed && !poster.ready
        sourceComponent: PosterSheen {
            radius: poster.radius
        }
    }
    Rectangle {
        anchors.fill: parent
        visible: poster.failed
        radius: poster.radius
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
