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

    function showInvalidSession() {
        if (!shell.visible)
            return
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
        ListView {
            id: pages

            // The list itself is laid out left to right with the pages in reverse rail order, so
            // the first destination sits at the right, where a right-to-left reader starts; each
            // page mirrors its own content again.
            readonly property int lastPage: shellModel.pageCount - 1
            function restingX(index) { return (lastPage - index) * width }
            function nearestPage() { return lastPage - Math.round(contentX / Math.max(1, width)) }

            function slideTo(index) {
                slide.stop()
                slide.from = contentX
                slide.to = restingX(index)
                slide.start()
            }

            Layout.fillWidth: true
            Layout.fillHeight: true
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: false
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            // Keep every page laid out: pages live as long as the shell and keep their state.
            cacheBuffer: 100000
            model: ObjectModel {
                ShellPage { ProfileScreen { objectName: "profilePage"; anchors.fill: parent; shown: shellModel.selectedIndex === 4 } }
                // Made afresh, and loaded again, each time it becomes the shown page.
                ShellPage { Loader { anchors.fill: parent; active: shellModel.selectedIndex === 3; sourceComponent: Component { MyListsScreen { } } } }
                ShellPage { HomePage { anchors.fill: parent } }
                ShellPage { SearchScreen { anchors.fill: parent; shown: shellModel.selectedIndex === 1 && shell.StackView.status === StackView.Active } }
                ShellPage { GenreListScreen { anchors.fill: parent; shown: shellModel.selectedIndex === 0 } }
            }
            function rest() {
                if (!slide.running && !moving)
                    contentX = restingX(shellModel.selectedIndex)
            }
            // The list resets its position while it lays pages out; put it back on the selected page.
            onWidthChanged: rest()
            onContentWidthChanged: rest()
            // Only a slide or a swipe moves the highlight; resizing and start-up do not.
            onContentXChanged: if (slide.running || moving) shellModel.reportNearestPage(nearestPage())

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

    Component.onCompleted: shellModel.verifySession()
}
