import QtQuick
import Zorvane

// The desktop control bar over the foot of the video: play/pause (between the previous and the
// next episode, in a season), the seek bar between the elapsed
// and the total time, volume and mute, the audio and subtitle tracks, full screen and the list of
// keys. Media controls read left to right in every language, as the timeline does, so the bar is
// not mirrored. A click on a control does not take the keyboard (Qt.TabFocus): the screen's single
// keys go on working; Tab still reaches every control, and each tooltip names its key.
FocusScope {
    id: bar

    property PlayerModel player: null
    // The player's values, with stand-ins while there is none.
    readonly property real position: player ? player.position : 0
    readonly property real duration: player ? player.duration : 0
    readonly property bool paused: player ? player.paused : true
    readonly property bool muted: player ? player.muted : false
    readonly property real volume: player ? player.volume : 0
    function timeText(seconds) {
        return player ? player.formatTime(seconds, withHours) : ""
    }
    property bool fullScreen: false
    signal fullScreenToggled()
    signal helpRequested()

    // Key names as the tooltips show them; the marks keep a pair of arrows in its order inside
    // right-to-left text.
    readonly property string seekKeys: "\u200E← →\u200E"
    readonly property string volumeKeys: "\u200E↑ ↓\u200E"

    readonly property bool hovered: hover.hovered
    readonly property bool menuOpen: subtitlePicker.menuOpen || audioPicker.menuOpen
    readonly property bool withHours: duration >= 3600

    implicitHeight: column.implicitHeight + 16
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    HoverHandler { id: hover }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.75) }
        }
    }

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.bottomMargin: 8
        spacing: 0

        Item {
            width: parent.width
            height: seek.implicitHeight
            AppText {
                id: elapsed
                objectName: "elapsedTime"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: bar.timeText(bar.position)
                color: "white"
                font: Theme.labelLarge
                Accessible.name: "زمان گذشته " + text
            }
            PlayerSlider {
                id: seek
                objectName: "seekBar"
                name: "موقعیت پخش"
                shortcut: bar.seekKeys
                anchors.left: elapsed.right
                anchors.right: total.left
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                from: 0
                to: Math.max(bar.duration, 0.001)
                stepSize: bar.player ? bar.player.seekStep : 1
                // Follows the playing position except while the user holds it.
                value: pressed ? value : Math.max(bar.position, 0)
                onMoved: { if (bar.player) bar.player.seekTo(value) }
            }
            AppText {
                id: total
                objectName: "totalTime"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: bar.timeText(bar.duration)
                color: "white"
                font: Theme.labelLarge
                Accessible.name: "مدت کل " + text
            }
        }

        Item {
            width: parent.width
            height: 48

            Row {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                IconButton {
                    objectName: "previousButton"
                    visible: bar.player !== null && bar.player.inSeries
                    enabled: bar.player !== null && bar.player.hasPrevious
                    iconName: "skip_previous"
                    tooltip: "قسمت قبل"
                    shortcut: "P"
                    focusPolicy: Qt.TabFocus
                    iconColor: "white"
                    onClicked: { if (bar.player) bar.player.playPrevious() }
                }
                IconButton {
                    objectName: "playPauseButton"
                    iconName: bar.paused ? "play_arrow" : "pause"
                    tooltip: bar.paused ? "پخش" : "توقف"
                    shortcut: "Space"
                    focusPolicy: Qt.TabFocus
                    iconColor: "white"
                    iconSize: 28
                    onClicked: { if (bar.player) bar.player.togglePause() }
                }
                IconButton {
                    objectName: "nextButton"
                    visible: bar.player !== null && bar.player.inSeries
                    enabled: bar.player !== null && bar.player.hasNext
                    iconName: "skip_next"
                    tooltip: "قسمت بعد"
                    shortcut: "N"
                    focusPolicy: Qt.TabFocus
                    iconColor: "white"
                    onClicked: { if (bar.player) bar.player.playNext() }
                }
                IconButton {
                    objectName: "muteButton"
                    iconName: bar.muted || bar.volume === 0 ? "volume_off" : "volume_up"
                    tooltip: bar.muted ? "پخش صدا" : "بی‌صدا"
                    shortcut: "M"
                    focusPolicy: Qt.TabFocus
                    iconColor: "white"
                    onClicked: { if (bar.player) bar.player.toggleMute() }
                }
                PlayerSlider {
                    objectName: "volumeSlider"
                    name: "بلندی صدا"
                    shortcut: bar.volumeKeys
                    width: 110
                    anchors.verticalCenter: parent.verticalCenter
                    from: 0
                    to: 100
                    stepSize: bar.player ? bar.player.volumeStep : 1
                    value: bar.volume
                    onMoved: { if (bar.player) bar.player.setVolume(value) }
                }
            }

            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                IconButton {
                    objectName: "fullScreenButton"
                    iconName: bar.fullScreen ? "fullscreen_exit" : "fullscreen"
                    tooltip: bar.fullScreen ? "خروج از تمام صفحه" : "تمام صفحه"
                    shortcut: "F"
                    focusPolicy: Qt.TabFocus
                    iconColor: "white"
                    onClicked: bar.fullScreenToggled()
                }
                TrackPicker {
                    id: subtitlePicker
                    objectName: "subtitleTrackPicker"
                    iconName: "closed_caption"
                    tooltip: "زیرنویس‌ها"
                    tracks: bar.player ? bar.player.subtitleTracks : []
                    offText: "بدون زیرنویس"
                    onChosen: id => { if (bar.player) bar.player.selectSubtitleTrack(id) }
                }
                TrackPicker {
                    id: audioPicker
                    objectName: "audioTrackPicker"
                    iconName: "audiotrack"
                    tooltip: "صدا"
                    tracks: bar.player ? bar.player.audioTracks : []
                    onChosen: id => { if (bar.player) bar.player.selectAudioTrack(id) }
                }
                IconButton {
                    objectName: "helpButton"
                    iconName: "help_outline"
                    tooltip: "میان‌برهای صفحه‌کلید"
                    shortcut: "?"
                    focusPolicy: Qt.TabFocus
                    iconColor: "white"
                    onClicked: bar.helpRequested()
                }
            }
        }
    }
}
