import QtQuick
import Zorvane

// The home page's featured titles: slides 0.6 of the width and 400 high that wrap around both ways,
// snap to whole slides, show the centred one at full size and its neighbours smaller, and a row of
// dots below. The page moves it on by one with advance(); the user can drag it or use the arrow keys.
Item {
    id: carousel

    // One map per slide, as HomePageModel gives them.
    property var slides: []
    property int currentIndex: 0
    property bool heartsShown: false
    property var watchlistIds: []

    signal opened(int index)
    signal heartClicked(int index)
    signal movedByUser()

    readonly property real slideWidth: width * 0.6
    readonly property string currentTitle: slides.length > 0 && currentIndex < slides.length
                                           ? slides[currentIndex].title : ""

    // One slide on (towards the later slides), along the 800 ms fast-out-slow-in curve.
    function advance() { step(1) }
    function step(by) {
        if (view.count < 2)
            return
        move.stop()
        const from = Math.round(view.offset)
        move.from = from
        move.to = from - by
        move.start()
    }

    implicitHeight: view.height + dots.height + 16
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: currentTitle
    Accessible.onPressAction: carousel.opened(carousel.currentIndex)
    Keys.onReturnPressed: carousel.opened(carousel.currentIndex)
    Keys.onEnterPressed: carousel.opened(carousel.currentIndex)
    Keys.onSpacePressed: carousel.opened(carousel.currentIndex)
    // Later slides sit to the left, as a right-to-left reader expects.
    Keys.onLeftPressed: { step(1); carousel.movedByUser() }
    Keys.onRightPressed: { step(-1); carousel.movedByUser() }

    onSlidesChanged: view.currentIndex = Math.min(carousel.currentIndex, Math.max(0, slides.length - 1))

    PathView {
        id: view
        objectName: "carouselView"

        width: parent.width
        height: 400
        model: carousel.slides
        pathItemCount: count
        snapMode: PathView.SnapOneItem
        preferredHighlightBegin: 0.5
        preferredHighlightEnd: 0.5
        highlightRangeMode: PathView.StrictlyEnforceRange
        interactive: count > 1
        path: Path {
            startX: view.width / 2 + view.count * carousel.slideWidth / 2
            startY: view.height / 2
            PathLine {
                x: view.width / 2 - view.count * carousel.slideWidth / 2
                y: view.height / 2
            }
        }
        onCurrentIndexChanged: carousel.currentIndex = currentIndex
        onMovementEnded: carousel.movedByUser()

        NumberAnimation {
            id: move
            objectName: "carouselMove"
            target: view
            property: "offset"
            duration: 800
            easing.type: Easing.Bezier
            easing.bezierCurve: [0.4, 0.0, 0.2, 1.0, 1.0, 1.0]
        }

        delegate: Item {
            id: slide
            objectName: "carouselSlide"

            required property var modelData
            required property int index
            readonly property bool centred: PathView.isCurrentItem

            width: carousel.slideWidth
            height: view.height
            // Full size at the centre, down by 0.3 one slide away.
            scale: 1 - 0.3 * Math.min(1, Math.abs(x + width / 2 - view.width / 2) / Math.max(1, width))
            z: centred ? 1 : 0

            Item {
                id: frame
                anchors.fill: parent
                anchors.topMargin: 30
                anchors.bottomMargin: 30
                anchors.leftMargin: 4
                anchors.rightMargin: 4

                Rectangle { anchors.fill: parent; radius: 12; color: Theme.surfaceContainerLow }
                PosterImage {
                    anchors.fill: parent
                    radius: 12
                    url: slide.modelData.posterUrl
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    gradient: Gradient {
                        GradientStop { position: 0.0; color: "transparent" }
                        GradientStop { position: 0.5; color: "transparent" }
                        GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.8) }
                    }
                }
                AppText {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 12
                    text: slide.modelData.title
                    font.family: Theme.bodyFamily
                    font.pixelSize: Theme.titleLarge.pixelSize
                    font.weight: Font.Bold
                    color: "white"
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    // The carousel carries the centred slide's title as its name.
                    Accessible.ignored: true
                }
            }
            MouseArea {
                anchors.fill: frame
                acceptedButtons: Qt.LeftButton
                cursorShape: slide.modelData.openable ? Qt.PointingHandCursor : Qt.ArrowCursor
                // Any slide opens its own title, the side ones too, not only the centred one.
                onClicked: carousel.opened(slide.index)
            }
            HeartButton {
                visible: carousel.heartsShown && slide.modelData.openable
                // Only the centred slide's heart is on the keyboard's way.
                focusPolicy: slide.centred ? Qt.StrongFocus : Qt.NoFocus
                LayoutMirroring.enabled: false
                x: frame.x + 4
                y: frame.y + 4
                inWatchlist: carousel.watchlistIds.indexOf(slide.modelData.animeId) >= 0
                onClicked: carousel.heartClicked(slide.index)
            }
        }
    }

    // The keyboard focus ring goes round the centred slide.
    Item {
        x: (carousel.width - carousel.slideWidth) / 2 + 4
        y: 30
        width: carousel.slideWidth - 8
        height: view.height - 60
        FocusRing {
            targetRadius: 12
            shown: carousel.activeFocus
        }
    }

    Row {
        id: dots
        anchors.top: view.bottom
        anchors.topMargin: 8
        anchors.horizontalCenter: parent.horizontalCenter
        Repeater {
            model: carousel.slides.length
            Item {
                required property int index
                width: 16
                height: 8
                Rectangle {
                    anchors.centerIn: parent
                    width: 8
                    height: 8
                    radius: 4
                    color: index === carousel.currentIndex ? Theme.primary : Theme.surfaceContainerHighest
                    Behavior on color { ColorAnimation { duration: 300 } }
                }
            }
        }
    }
}
