import QtQuick
import Zorvane

// Offers the new version: its notes, the installer download with progress, and starting it.
// There is no way back to the catalogue but "بررسی مجدد"; a back navigation asks to quit.
Item {
    id: screen

    // From the update manifest.
    property string updateText
    property string installerUrl
    property string sha256

    readonly property bool refusesPop: true
    readonly property UpdateScreenModel model: updateModel

    UpdateScreenModel {
        id: updateModel
        updateText: screen.updateText
        installerUrl: screen.installerUrl
        sha256: screen.sha256
        onMessage: text => SnackBars.show(text, screen)
    }

    Column {
        id: column
        anchors.fill: parent
        anchors.margins: 24

        // Flexible spaces in shares of 2, 1 and 2 of what the fixed rows leave.
        readonly property real flexible: Math.max(0, height - title.height - 30 - headline.height - 20 - details.height
                                                  - action.height - 20 - retry.height) / 5

        Item { width: 1; height: column.flexible * 2 }

        Text {
            id: title
            anchors.horizontalCenter: parent.horizontalCenter
            text: "زوروان"
            font.family: Theme.titleFamily
            font.pixelSize: 55
            font.weight: 700
            color: Theme.primary
        }

        Item { width: 1; height: 30 }

        Text {
            id: headline
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "آپدیت جدید در دسترس است!"
            font.family: Theme.bodyFamily
            font.pixelSize: 20
            font.weight: 600
            color: Theme.onSurface
        }

        Item { width: 1; height: 20 }

        Text {
            id: details
            objectName: "updateDetails"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: updateModel.updateText
            font.family: Theme.bodyFamily
            font.pixelSize: 14
            color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.8)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Item { width: 1; height: column.flexible }

        Item {
            id: action
            width: parent.width
            height: updateModel.downloading ? progressRow.height : button.implicitHeight

            FilledButton {
                id: button
                visible: !updateModel.downloading
                anchors.horizontalCenter: parent.horizontalCenter
                text: updateModel.downloaded ? "اجرای نصب‌کننده" : "دانلود"
                iconName: updateModel.downloaded ? "install_desktop" : "download"
                radius: 30
                horizontalPadding: 40
                verticalPadding: 15
                onClicked: updateModel.downloaded ? updateModel.runInstaller() : updateModel.download()
            }

            Column {
                id: progressRow
                visible: updateModel.downloading
                width: parent.width

                LinearProgress {
                    width: parent.width
                    height: 10
                    radius: 5
                    value: updateModel.progress
                    barColor: Theme.primary
                }
                Item { width: 1; height: 8 }
                Text {
                    objectName: "progressText"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: updateModel.progressText
                    font.family: Theme.bodyFamily
                    font.pixelSize: 14
                    color: Theme.onSurface
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }

        Item { width: 1; height: 20 }

        TextButton {
            id: retry
            anchors.horizontalCenter: parent.horizontalCenter
            text: "بررسی مجدد"
            onClicked: updateModel.checkAgain()
        }

        Item { width: 1; height: column.flexible * 2 }
    }
}
