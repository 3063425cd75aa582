import QtQuick
import Zorvane

// Downloads one file into the download folder: its name, then while it runs and once it is done
// the status, a progress bar with the percentage and the sizes, where the file was saved, and one
// button that starts, cancels or opens. Closing the screen lets the transfer finish unseen.
CardScreen {
    id: screen

    property string url: ""
    property string fileName: ""

    readonly property alias model: downloadModel
    readonly property bool showsProgress: downloadModel.downloading || downloadModel.done

    title: "مدیریت دانلود"
    cardWidth: 600
    initialFocus: action

    DownloadScreenModel {
        id: downloadModel
        url: screen.url
        fileName: screen.fileName
        onMessage: text => SnackBars.show(text, screen)
    }

    Column {
        width: parent.width

        Item {
            width: parent.width
            height: Math.max(fileIcon.height, name.height)

            Icon {
                id: fileIcon
                anchors.left: parent.left // mirrored: the start edge
                anchors.verticalCenter: parent.verticalCenter
                name: "insert_drive_file"
                filled: true
                size: 48
                color: Theme.primary
            }
            AppText {
                id: name
                objectName: "downloadFileName"
                anchors.left: fileIcon.right
                anchors.leftMargin: 16
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                // A Latin name would keep to the left of its own accord.
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                text: downloadModel.fileName
                font: Theme.titleLarge
                heading: true
            }
        }

        Item { width: 1; height: 24 }

        Column {
            width: parent.width
            visible: screen.showsProgress

            AppText {
                objectName: "downloadStatus"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: downloadModel.statusText
            }
            Item { width: 1; height: 8 }
            LinearProgress {
                objectName: "downloadProgress"
                width: parent.width
                height: 8
                radius: 4
                value: downloadModel.progress
                Accessible.name: "پیشرفت دانلود"
                Accessible.description: downloadModel.percentText + "، " + sizes.text
            }
            Item { width: 1; height: 8 }
            Item {
                width: parent.width
                height: Math.max(percent.height, sizes.height)

                AppText {
                    id: percent
                    objectName: "downloadPercent"
                    anchors.left: parent.left // mirrored: the start edge
                    text: downloadModel.percentText
                }
                AppText {
                    id: sizes
                    objectName: "downloadSizes"
                    anchors.right: parent.right // mirrored: the end edge
                    text: downloadModel.receivedText + " / " + downloadModel.totalText
                    color: Theme.onSurfaceVariant
                }
            }
        }

        Column {
            width: parent.width
            visible: downloadModel.done

            Item { width: 1; height: 16 }
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: "فایل در مسیر زیر ذخیره شد:"
                font: Qt.font({ "family": Theme.bodyMedium.family, "pixelSize": Theme.bodyMedium.pixelSize,
                                "weight": Font.Bold })
            }
            Item { width: 1; height: 4 }
            // Selectable, so the path can be copied; on the Tab chain for keyboard selection.
            TextEdit {
                id: path
                objectName: "downloadPath"
                width: parent.width
                readOnly: true
                selectByMouse: true
                selectByKeyboard: true
                activeFocusOnTab: true
                wrapMode: TextEdit.WrapAnywhere
                horizontalAlignment: TextEdit.AlignLeft
                text: downloadModel.filePath
                font: Theme.bodySmall
                color: Theme.onSurfaceVariant
                selectionColor: Theme.primary
                selectedTextColor: Theme.onPrimary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.description: "فایل در مسیر زیر ذخیره شد:"

                FocusRing {
                    targetRadius: 4
                    shown: path.activeFocus
                }
            }
        }

        Item { width: 1; height: 24 }

        Item {
            width: parent.width
            height: action.height

            // One button that changes with the state, so keyboard focus stays on it from start to
            // cancel to open.
            ButtonBase {
                id: action
                objectName: "downloadAction"
                anchors.right: parent.right // mirrored: the end of the row, the left in our layout
                readonly property bool blocked: !downloadModel.downloading && !downloadModel.done
                                                && downloadModel.fileNameProblem !== ""
                enabled: !blocked
                text: downloadModel.downloading ? "لغو دانلود"
                    : downloadModel.done ? "باز کردن فایل"
                    : blocked ? downloadModel.fileNameProblem : "شروع دانلود"
                iconName: downloadModel.downloading ? "cancel"
                    : downloadModel.done ? "open_in_new"
                    : blocked ? "error_outline" : "download"
                fillColor: downloadModel.downloading ? "transparent" : Theme.primary
                labelColor: downloadModel.downloading ? Theme.error : Theme.onPrimary
                borderColor: downloadModel.downloading ? Theme.error : "transparent"
                onClicked: {
                    if (downloadModel.downloading)
                        downloadModel.cancel()
                    else if (downloadModel.done)
                        downloadModel.openFile()
                    else
                        downloadModel.start()
                }
            }
        }
    }
}
