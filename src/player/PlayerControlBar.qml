import QtQuick
import Zorvane

// The desktop control bar over the foot of the video: play/pause, the seek bar between the elapsed
// and the total time, volume and mute, the audio and subtitle tracks, and full screen. Media
// controls read left to right in every language, as the timeline does, so the bar is not mirrored.
FocusScope {
    id: bar

    required property PlayerModel player
    property bool fullScreen: false
    signal fullScreenToggled()

    readonly property bool hovered: hover.hovered
    readonly property bool menuOpen: subtitlePicker.menuOpen || audioPicker.menuOpen
    readonly property bool withHours: player.duration >= 3600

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
                text: bar.player.formatTime(bar.player.position, bar.withHours)
                color: "white"
                font: Theme.labelLarge
                Accessible.name: "زمان گذشته " + text
            }
            PlayerSlider {
                id: seek
                objectName: "seekBar"
                name: "موقعیت پخش"
                anchors.left: elapsed.right
                anchors.right: total.left
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                from: 0
                to: Math.max(bar.player.duration, 0.001)
                stepSize: bar.player.seekStep
                // Follows the playing position except while the user holds it.
                value: pressed ? value : Math.max(bar.player.position, 0)
                onMoved: bar.player.seekTo(value)
            }
            AppText {
                id: total
                objectName: "totalTime"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: bar.player.formatTime(bar.player.duration, bar.withHours)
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
                    objectName: "playPauseButton"
                    iconName: bar.player.paused ? "play_arrow" : "pause"
                    tooltip: bar.player.paused ? "پخش" : "توقف"
                    iconColor: "white"
                    iconSize: 28
                    onClicked: bar.player.togglePause()
                }
                IconButton {
                    objectName: "muteButton"
                    iconName: bar.player.muted || bar.player.volume === 0 ? "volume_off" : "volume_up"
                    tooltip: bar.player.muted ? "پخش صدا" : "بی‌صدا"
                    iconColor: "white"
                    onClicked: bar.player.toggleMute()
                }
                PlayerSlider {
                    objectName: "volumeSlider"
                    name: "بلندی صدا"
                    width: 110
                    anchors.verticalCenter: parent.verticalCenter
                    from: 0
                    to: 100
                    stepSize: bar.player.volumeStep
                    value: bar.player.volume
                    onMoved: bar.player.setVolume(value)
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
                    iconColor: "white"
                    onClicked: bar.fullScreenToggled()
                }
                TrackPicker {
                    id: subtitlePicker
                    objectName: "subtitleTrackPicker"
                    iconName: "closed_caption"
                    tooltip: "زیرنویس‌ها"
                    tracks: bar.player.subtitleTracks
                    offText: "بدون زیرنویس"
                    onChosen: id => bar.player.selectSubtitleTrack(id)
                }
                TrackPicker {
                    id: audioPicker
                    objectName: "audioTrackPicker"
                    iconName: "audiotrack"
                    tooltip: "صدا"
                    tracks: bar.player.audioTracks
                    onChosen: id => bar.player.selectAudioTrack(id)
                }
            }
        }
    }
}
