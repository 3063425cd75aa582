import QtQuick
import Zorvane

// The first screen of every run: the pulsing title while the website, the update manifest and
// the stored session are checked.
Item {
    id: screen

    // Set when this screen replaces one whose session check failed.
    property bool restarted: false
    readonly property StartScreenModel model: startModel

    StartScreenModel {
        id: startModel
        restarted: screen.restarted
        onAuthRejected: message => Dialogs.confirm(screen, "خطای احراز هویت", message,
                                                   [{ "text": "تایید", "value": true }], false,
                                                   function() { startModel.authDialogClosed() })
    }

    Component.onCompleted: startModel.begin()

    Item {
        id: area
        anchors.centerIn: parent
        width: Math.min(parent.width, 450)
        height: Math.min(parent.height, 600)

        // The two flexible spaces share what the fixed rows leave.
        readonly property real flexible: Math.max(0, (height - title.height - status.height - 16 - action.height - 10
                                                      - version.height - 40) / 2)

        Column {
            anchors.fill: parent

            Item { width: 1; height: area.flexible }

            AppText {
                id: title
                objectName: "startTitle"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "زوروان"
                font: Theme.wordmarkLarge
                color: Theme.primary
                heading: true
                transformOrigin: Item.Center

                SequentialAnimation on scale {
                    running: title.visible && WindowPresence.shown
                    loops: Animation.Infinite
                    NumberAnimation {
                        from: 0.95
                        to: 1.05
                        duration: startModel.pulseDuration
                        easing.type: Easing.Bezier
                        easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
                    }
                    NumberAnimation {
                        from: 1.05
                        to: 0.95
                        duration: startModel.pulseDuration
                        easing.type: Easing.Bezier
                        easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
                    }
                }
            }

            Item { width: 1; height: area.flexible }

            AppText {
                id: status
                objectName: "startStatus"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: startModel.statusText
                font: Theme.bodyLarge
            }

            Item { width: 1; height: 16 }

            Item {
                id: action
                anchors.horizontalCenter: parent.horizontalCenter
                width: startModel.checking ? progress.width : retry.implicitWidth
                height: startModel.checking ? progress.height : retry.implicitHeight

                LinearProgress {
                    id: progress
                    visible: startModel.checking
                    indeterminate: true
                    width: 250
                    barColor: Theme.primary
                    trackColor: Theme.primaryTrack
                }
                TonalButton {
                    id: retry
                    visible: !startModel.checking
                    text: "بررسی مجدد"
                    onClicked: startModel.startCheck()
                }
            }

            Item { width: 1; height: 10 }

            AppText {
                id: version
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                text: "نسخه " + startModel.versionText
                color: Theme.onSurfaceMuted
            }

            Item { width: 1; height: 40 }
        }
    }
}
