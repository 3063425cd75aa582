import QtQuick
import QtQuick.Controls.Basic as T
import QtQuick.Dialogs
import QtQuick.Window
import Zorvane

// Plays one media file from its URL, or a season's episodes one after another: a spinner while a
// file opens, the error in its place when it cannot be opened, else the video with its control
// bar and the subtitles drawn over it, and near the end of an episode the card that counts down to
// the next. The title bar names the episode, leads back and loads a subtitle file from disk.
// Space, the arrows, F, M, Z, X, N, P and "?"
// (the list of keys) work wherever the focus is on this screen: a click on a control leaves the
// keyboard where it was, so only a control the user reached with Tab keeps its own keys, as on
// any desktop: Enter and Space press a button, the arrows move a slider along.
FocusScope {
    id: screen

    property string url: ""
    property episodeQueue queue
    readonly property alias model: player
    readonly property bool playing: player.state === PlayerModel.Playing
    readonly property bool fullScreen: Window.window !== null && Window.window.visibility === Window.FullScreen
    // The window's state before full screen, given back when it ends.
    property int windowedVisibility: Window.Windowed
    readonly property bool controlsShown: playing
        && (activity.running || player.paused || controlBar.hovered || controlBar.activeFocus || controlBar.menuOpen)

    function toggleFullScreen() {
        const w = Window.window
        if (!w)
            return
        if (fullScreen) {
            w.visibility = windowedVisibility
        } else {
            windowedVisibility = w.visibility === Window.Maximized ? Window.Maximized : Window.Windowed
            w.visibility = Window.FullScreen
        }
    }
    function leaveFullScreen() {
        if (fullScreen)
            toggleFullScreen()
    }
    // Mouse or keyboard use: the controls and the pointer show for three more seconds.
    function wake() {
        activity.restart()
    }
    function showShortcuts() {
        shortcutHelp.open()
    }

    // What the list of keys shows, one key a line: the key as printed on it, as a screen reader
    // says it, and what it does here.
    readonly property var shortcuts: [
        { "key": "Space", "spoken": "فاصله", "action": "پخش یا توقف" }]
        .concat(player.inSeries ? [
        { "key": "N", "spoken": "N", "action": "قسمت بعد" },
        { "key": "P", "spoken": "P", "action": "قسمت قبل" }] : [])
        .concat([
        { "key": "←", "spoken": "جهت چپ", "action": "%1 ثانیه عقب".arg(player.seekStep) },
        { "key": "→", "spoken": "جهت راست", "action": "%1 ثانیه جلو".arg(player.seekStep) },
        { "key": "↑", "spoken": "جهت بالا", "action": "صدای بلندتر" },
        { "key": "↓", "spoken": "جهت پایین", "action": "صدای آهسته‌تر" },
        { "key": "M", "spoken": "M", "action": "بی‌صدا یا پخش صدا" },
        { "key": "F", "spoken": "F", "action": "تمام صفحه یا خروج از آن" },
        { "key": "Z", "spoken": "Z", "action": "زیرنویس %1 ثانیه زودتر".arg(player.delayStep) },
        { "key": "X", "spoken": "X", "action": "زیرنویس %1 ثانیه دیرتر".arg(player.delayStep) },
        { "key": "?", "spoken": "علامت سؤال", "action": "همین فهرست" },
        { "key": "Esc", "spoken": "Esc", "action": player.inSeries ? "لغو قسمت بعد، خروج از تمام صفحه یا بازگشت"
                                                                   : "خروج از تمام صفحه یا بازگشت" }
    ])

    PlayerModel {
        id: player
        url: screen.url
        queue: screen.queue
        onMessage: text => SnackBars.show(text, screen)
    }

    T.StackView.onActivated: video.forceActiveFocus()
    // A player closed in full screen gives the window back as it was.
    T.StackView.onDeactivating: leaveFullScreen()

    Connections {
        target: screen.Window.window
        function onVisibilityChanged(visibility) {
            if (visibility === Window.Minimized)
                player.windowMinimised()
        }
    }

    Timer {
        id: activity
        interval: 3000
        running: true
    }

    Keys.onShortcutOverride: event => {
        // Esc stops the countdown, then leaves full screen, before it means "back".
        event.accepted = event.key === Qt.Key_Escape && (player.upNextShown || screen.fullScreen)
    }
    Keys.onPressed: event => {
        screen.wake()
        if (event.key === Qt.Key_Escape && player.upNextShown) {
            player.cancelUpNext()
            return
        }
        if (event.key === Qt.Key_Escape && screen.fullScreen) {
            screen.leaveFullScreen()
            return
        }
        const modifiers = event.modifiers & ~Qt.KeypadModifier
        // The next and previous episodes, also from a file that could not be opened.
        if (modifiers === Qt.NoModifier && (event.key === Qt.Key_N || event.key === Qt.Key_P) && player.inSeries) {
            if (event.key === Qt.Key_N)
                player.playNext()
            else
                player.playPrevious()
            return
        }
        // "?" takes Shift on most layouts, and is "؟" on Persian ones.
        if (screen.playing && (event.key === Qt.Key_Question || event.text === "?" || event.text === "؟")
                && (modifiers & ~Qt.ShiftModifier) === Qt.NoModifier) {
            screen.showShortcuts()
            return
        }
        if (!screen.playing || modifiers !== Qt.NoModifier) {
            event.accepted = false
            return
        }
        switch (event.key) {
        case Qt.Key_Space: player.togglePause(); break
        case Qt.Key_Left: player.seekBy(-player.seekStep); break
        case Qt.Key_Right: player.seekBy(player.seekStep); break
        case Qt.Key_Up: player.changeVolume(player.volumeStep); break
        case Qt.Key_Down: player.changeVolume(-player.volumeStep); break
        case Qt.Key_F: screen.toggleFullScreen(); break
        case Qt.Key_M: player.toggleMute(); break
        case Qt.Key_Z: player.nudgeSubtitleDelay(-player.delayStep); break
        case Qt.Key_X: player.nudgeSubtitleDelay(player.delayStep); break
        default: event.accepted = false
        }
    }

    // Behind the error. While the video shows, it paints every pixel of its place itself, and a
    // full-window fill under it would only be drawn over again on each frame.
    Rectangle {
        anchors.fill: parent
        color: "black"
        visible: !video.visible
    }

    TitleBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        y: screen.fullScreen && !screen.controlsShown ? -height : 0
        visible: y > -height
        // The episode beside the screen's name: "پخش ویدیو – قسمت ۳".
        title: player.episodeLabel !== "" ? "پخش ویدیو – " + player.episodeLabel : "پخش ویدیو"
        showBack: true
        z: 2
        Behavior on y { NumberAnimation { duration: 150 } }

        IconButton {
            objectName: "subtitleButton"
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right // mirrored: the end edge, the left in our layout
            anchors.rightMargin: 8
            iconName: "subtitles"
            tooltip: "بارگذاری زیرنویس"
            // A click leaves the keyboard with the player's keys, as on the control bar.
            focusPolicy: Qt.TabFocus
            enabled: player.subtitleButtonEnabled
            onClicked: subtitleDialog.open()
        }
    }

    FileDialog {
        id: subtitleDialog
        objectName: "subtitleDialog"
        title: "بارگذاری زیرنویس"
        fileMode: FileDialog.OpenFile
        nameFilters: ["زیرنویس (*.srt *.vtt *.ass *.ssa)"]
        onAccepted: player.addSubtitle(selectedFile)
    }

    Item {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        y: screen.fullScreen ? 0 : bar.height
        height: parent.height - y

        MpvItem {
            id: video
            objectName: "video"
            anchors.fill: parent
            // Drawn while opening too: the file opens once the picture has a place to go.
            visible: player.state !== PlayerModel.Failed
            controller: player.controller
            // Holds the focus at first and after a click, so the single keys reach the screen; Tab
            // walks the controls only.
            focus: true
            Accessible.role: Accessible.Graphic
            Accessible.name: "ویدیو"
            onRenderReadyChanged: if (renderReady) player.videoReady()
            onRenderFailed: message => player.videoFailed(message)

            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.LeftButton
                cursorShape: screen.controlsShown || !screen.playing ? Qt.ArrowCursor : Qt.BlankCursor
                onPositionChanged: screen.wake()
                onPressed: {
                    screen.wake()
                    video.forceActiveFocus(Qt.MouseFocusReason)
                }
                onDoubleClicked: if (screen.playing) screen.toggleFullScreen()
            }
        }

        // Subtitles in the program's face: white on black at 67 %, 16 from the sides and 24 above
        // the foot of the picture, or above the control bar or a message while one shows.
        Item {
            id: subtitles
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            // A message at the foot of the window would cover the line: it moves up meanwhile.
            anchors.bottomMargin: 24 + Math.max(screen.controlsShown ? controlBar.height : 0, SnackBars.showing ? 72 : 0)
            height: subtitleLine.implicitHeight
            // A styled track is drawn by mpv into the picture instead.
            visible: screen.playing && player.subtitleText !== "" && !player.styledSubtitles

            Rectangle {
                anchors.centerIn: subtitleLine
                width: subtitleLine.contentWidth + 16
                height: subtitleLine.contentHeight
                color: Qt.rgba(0, 0, 0, 0.67)
            }
            AppText {
                id: subtitleLine
                objectName: "subtitleLine"
                width: parent.width
                text: player.subtitleText
                color: "white"
                font.family: Theme.bodyFamily
                font.pixelSize: 32
                font.weight: Font.Normal
                lineHeight: 1.4
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }

        CircularProgress {
            objectName: "playerLoading"
            anchors.centerIn: parent
            visible: player.loading
        }

        Column {
            anchors.centerIn: parent
            width: parent.width
            spacing: 8
            visible: player.state === PlayerModel.Failed

            AppText {
                objectName: "playerError"
                width: parent.width
                padding: 16
                text: player.errorText
                color: Theme.error
                font.family: Theme.bodyFamily
                font.pixelSize: 16
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            // A season goes on past an episode that cannot be opened.
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                visible: player.inSeries
                TextButton {
                    objectName: "failedPreviousButton"
                    text: "قسمت قبل"
                    labelColor: "white"
                    visible: player.hasPrevious
                    onClicked: player.playPrevious()
                }
                TextButton {
                    objectName: "failedNextButton"
                    text: "قسمت بعد"
                    labelColor: "white"
                    visible: player.hasNext
                    onClicked: player.playNext()
                }
            }
        }

        // Offered when the file was left part-way last time.
        Rectangle {
            id: resumeOffer
            objectName: "resumeOffer"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: 24
            width: resumeRow.implicitWidth + 24
            height: resumeRow.implicitHeight + 16
            radius: 12
            color: Qt.rgba(0.08, 0.08, 0.08, 0.9)
            visible: screen.playing && player.resumeOffered

            Row {
                id: resumeRow
                anchors.centerIn: parent
                spacing: 8
                FilledButton {
                    objectName: "resumeButton"
                    text: player.resumeText
                    onClicked: { player.resume(); video.forceActiveFocus() }
                }
                TextButton {
                    objectName: "startOverButton"
                    text: "از ابتدا"
                    labelColor: "white"
                    onClicked: { player.startOver(); video.forceActiveFocus() }
                }
            }
        }

        // What Z and X did, for a moment; announced as an alert, as the snack bar's messages are.
        Rectangle {
            id: notice
            objectName: "playerNotice"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: resumeOffer.visible ? resumeOffer.bottom : parent.top
            anchors.topMargin: 24
            width: noticeLine.implicitWidth + 32
            height: noticeLine.implicitHeight + 16
            radius: 12
            color: Qt.rgba(0.08, 0.08, 0.08, 0.9)
            visible: screen.playing && player.notice !== ""

            Accessible.role: Accessible.AlertMessage
            Accessible.name: player.notice

            AppText {
                id: noticeLine
                anchors.centerIn: parent
                text: player.notice
                color: "white"
                font: Theme.titleMedium
                Accessible.ignored: true // the box is announced with this very text
            }
        }

        // The next episode, in the last seconds of this one: it starts when the count reaches
        // nought, or at once on a press; "لغو" or Esc lets this one end where it is.
        Rectangle {
            id: upNext
            objectName: "upNextCard"
            anchors.right: parent.right // mirrored: the end edge, the left in our layout
            anchors.bottom: parent.bottom
            anchors.rightMargin: 24
            anchors.bottomMargin: 24 + (screen.controlsShown ? controlBar.height : 0)
            width: upNextRow.implicitWidth + 24
            height: upNextRow.implicitHeight + 16
            radius: 12
            color: Qt.rgba(0.08, 0.08, 0.08, 0.9)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.16)
            visible: screen.playing && player.upNextShown
            // Announced when it comes up, as the notices are, so a screen reader user knows what
            // is about to start.
            Accessible.role: Accessible.AlertMessage
            Accessible.name: player.upNextText

            Row {
                id: upNextRow
                anchors.centerIn: parent
                spacing: 8

                ButtonBase {
                    id: upNextButton
                    objectName: "upNextButton"
                    iconName: "skip_next"
                    text: player.upNextText
                    labelColor: "white"
                    fillColor: Qt.rgba(1, 1, 1, 0.12)
                    onClicked: { player.playNext(); video.forceActiveFocus() }
                }
                AppText {
                    objectName: "upNextCountdown"
                    anchors.verticalCenter: parent.verticalCenter
                    // "۸ ثانیه"
                    text: player.upNextSeconds.toLocaleString(Qt.locale("fa_IR"), "f", 0) + " ثانیه"
                    color: "white"
                    font: Theme.titleMedium
                    Accessible.name: text + " تا پخش قسمت بعد"
                }
                TextButton {
                    objectName: "upNextCancelButton"
                    text: "لغو"
                    labelColor: "white"
                    onClicked: { player.cancelUpNext(); video.forceActiveFocus() }
                }
            }
        }

        PlayerControlBar {
            id: controlBar
            objectName: "controlBar"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            player: player
            fullScreen: screen.fullScreen
            visible: screen.controlsShown
            onFullScreenToggled: screen.toggleFullScreen()
            onHelpRequested: screen.showShortcuts()
        }
    }

    // The list of keys over the video. It holds the keyboard while open; Esc or its button closes
    // it, and the focus goes back where it was, so the player's keys work again.
    T.Popup {
        id: shortcutHelp
        objectName: "shortcutHelp"
        anchors.centerIn: parent
        modal: true
        dim: true
        focus: true
        // Esc is handled below: taken before the window's "back" shortcut can see it.
        closePolicy: T.Popup.CloseOnPressOutside
        padding: 20

        background: Rectangle {
            radius: 16
            color: Qt.rgba(0.08, 0.08, 0.08, 0.94)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.16)
        }

        contentItem: FocusScope {
            focus: true
            implicitWidth: helpColumn.implicitWidth
            implicitHeight: helpColumn.implicitHeight
            // A popup does not take the window's direction: its lines start on the right.
            LayoutMirroring.enabled: true
            LayoutMirroring.childrenInherit: true

            Accessible.role: Accessible.Dialog
            Accessible.name: helpTitle.text

            Keys.onShortcutOverride: event => { event.accepted = event.key === Qt.Key_Escape }
            Keys.onEscapePressed: shortcutHelp.close()

            Column {
                id: helpColumn
                spacing: 6

                AppText {
                    id: helpTitle
                    anchors.left: parent.left // mirrored: the start edge
                    text: "میان‌برهای صفحه‌کلید"
                    color: "white"
                    font: Theme.titleLarge
                    heading: true
                    bottomPadding: 8
                }
                Repeater {
                    model: screen.shortcuts
                    // One line, read as one text: the key, then what it does.
                    Row {
                        required property var modelData
                        objectName: "shortcutLine"
                        anchors.left: parent.left
                        spacing: 16
                        Accessible.role: Accessible.StaticText
                        Accessible.name: modelData.spoken + ": " + modelData.action

                        Rectangle {
                            width: 64
                            height: keyLabel.implicitHeight + 6
                            radius: 6
                            color: Qt.rgba(1, 1, 1, 0.12)
                            border.width: 1
                            border.color: Qt.rgba(1, 1, 1, 0.24)
                            AppText {
                                id: keyLabel
                                anchors.centerIn: parent
                                text: modelData.key
                                color: "white"
                                font: Theme.labelLarge
                                Accessible.ignored: true
                            }
                        }
                        AppText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.action
                            color: "white"
                            font: Theme.bodyLarge
                            Accessible.ignored: true
                        }
                    }
                }
                TextButton {
                    objectName: "closeShortcutHelp"
                    anchors.right: parent.right // mirrored: the end edge
                    text: "بستن"
                    labelColor: "white"
                    focus: true
                    onClicked: shortcutHelp.close()
                }
            }
        }
    }
}
