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

        AppText {
            id: title
            anchors.horizontalCenter: parent.horizontalCenter
            text: "زوروان"
            font: Theme.wordmarkMedium
            color: Theme.primary
            heading: true
        }

        Item { width: 1; height: 30 }

        AppText {
            id: headline
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "آپدیت جدید در دسترس است!"
            font: Theme.titleEmphasized
            heading: true
        }

        Item { width: 1; height: 20 }

        AppText {
            id: details
            objectName: "updateDetails"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: updateModel.updateText
            color: Theme.onSurfaceSupporting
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
                onClicked: updateModel.proceed()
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
                AppText {
                    objectName: "progressText"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: updateModel.progressText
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
