import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQml.Models
import Zorvane


// A logged-in user's window: the rail at the start edge, a divider, and five pages that slide.
Rectangle {
    id: shell

    readonly property bool refusesPop: true
    readonly property alias model: shellModel
    readonly property alias pageView: pages

    color: Theme.surface

    MainShellModel {
        id: shellModel
        onSlideRequested: index => pages.slideTo(index)
        onSessionInvalid: shell.showInvalidSession()
    }

    // A failed check found while another screen covers the shell waits until the shell is shown
    // again, so the question is never lost and never pops up over the player.
    property bool invalidSessionPending: false
    onVisibleChanged: if (visible && invalidSessionPending) showInvalidSession()

    function showInvalidSession() {
        if (!shell.visible) {
            invalidSessionPending = true
            return
        }
        invalidSessionPending = false
        Dialogs.confirm(shell, "خطا در احراز هویت", "نشست شما نامعتبر است. لطفاً دوباره وارد شوید.",
                        [{ "text": "تایید", "value": true }], false,
                        function() { shellModel.endSession() })
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        NavigationRail {
            Layout.fillHeight: true
            selectedIndex: shellModel.selectedIndex
            onChosen: index => shellModel.choose(index)
            onSettingsRequested: Navigator.push(Screen.SettingsScreen)
        }
        Rectangle {
            Layout.fillHeight: true
            implicitWidth: 1
            color: Theme.outlineVariant
        }
        // Swipes: the pages follow a finger on a touch screen, or two fingers on a trackpad, and
        // settle on the nearest page when the gesture ends. The handlers sit beside the list, not
        // in it, so the content they move does not move under them.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            DragHandler {
                id: swipe
                target: null
                acceptedDevices: PointerDevice.TouchScreen
                yAxis.enabled: false
                // Where the pages were when the finger went down: they follow it from there.
                property real startX: 0
                onActiveChanged: {
                    if (active)
                        startX = pages.contentX
                    else
                        pages.settleOnNearest()
                }
                onCentroidChanged: {
                    if (active)
                        pages.swipeTo(startX - (centroid.scenePosition.x - centroid.scenePressPosition.x))
                }
            }
            WheelHandler {
                acceptedDevices: PointerDevice.TouchPad
                orientation: Qt.Horizontal
                target: null
                onWheel: event => {
                    pages.swipeBy(event.pixelDelta.x !== 0 ? event.pixelDelta.x : event.angleDelta.x / 8)
                    trackpadRest.restart()
                }
            }
            ListView {
                id: pages

                // The list itself is laid out left to right with the pages in reverse rail order, so
                // the first destination sits at the right, where a right-to-left reader starts; each
                // page mirrors its own content again.
                readonly property int lastPage: shellModel.pageCount - 1
                // While pages slide every page may show; at rest only the selected one is there, so
                // the others are out of the Tab chain and out of what a screen reader lists.
                readonly property bool settled: !slide.running && !moving && !swipe.active
                readonly property int shownPage: shellModel.selectedIndex
                function restingX(index) { return (lastPage - index) * width }
                function nearestPage() { return lastPage - Math.round(contentX / Math.max(1, width)) }

                function slideTo(index) {
                    slide.stop()
                    slide.from = contentX
                    slide.to = restingX(index)
                    slide.start()
                }

                anchors.fill: parent
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: false
                orientation: ListView.Horizontal
                snapMode: ListView.SnapOneItem
                boundsBehavior: Flickable.StopAtBounds
                // A mouse drag must not move the pages; a finger or a trackpad swipe does (below).
                interactive: false
                clip: true
                // Keep every page laid out: pages live as long as the shell and keep their state.
                cacheBuffer: 100000
                model: ObjectModel {
                    ShellPage { pageIndex: 4; ProfileScreen { objectName: "profilePage"; anchors.fill: parent; shown: shellModel.selectedIndex === 4 } }
                    // Made afresh, and loaded again, each time it becomes the shown page.
                    ShellPage { pageIndex: 3; Loader { anchors.fill: parent; active: shellModel.selectedIndex === 3; sourceComponent: Component { MyListsScreen { } } } }
                    ShellPage { pageIndex: 2; HomePage { anchors.fill: parent } }
                    ShellPage { pageIndex: 1; SearchScreen { anchors.fill: parent; shown: shellModel.selectedIndex === 1 && shell.StackView.status === StackView.Active } }
                    ShellPage { pageIndex: 0; GenreListScreen { anchors.fill: parent; shown: shellModel.selectedIndex === 0 } }
                }
                function rest() {
                    if (!slide.running && !moving && !swipe.active)
                        contentX = restingX(shellModel.selectedIndex)
                }
                // The list resets its position while it lays pages out; put it back on the selected page.
                onWidthChanged: rest()
                onContentWidthChanged: rest()
                // Only a slide or a swipe moves the highlight; resizing and start-up do not.
                onContentXChanged: if (slide.running || moving || swipe.active) shellModel.reportNearestPage(nearestPage())

                function settleOnNearest() {
                    const index = Math.max(0, Math.min(lastPage, nearestPage()))
                    shellModel.choose(index) // slides the rest of the way
                }
                function swipeTo(x) {
                    slide.stop()
                    contentX = Math.max(0, Math.min(lastPage * width, x))
                    shellModel.reportNearestPage(nearestPage())
                }
                function swipeBy(dx) { swipeTo(contentX - dx) }
                Timer {
                    id: trackpadRest
                    interval: 150 // the trackpad has gone still
                    onTriggered: pages.settleOnNearest()
                }

                NumberAnimation {
                    id: slide
                    target: pages
                    property: "contentX"
                    duration: Theme.slideDuration
                    easing.type: Easing.Bezier
                    easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
                }
            }
        }
    }

    Component.onCompleted: shellModel.verifySession()
}
