import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvane

// Quick information about a title, opened by a long press on its card: a frosted dialog with one
// row per field ({ "label": ..., "value": ... }) and a button that closes it. A tap outside closes
// it too; nothing on the screen changes.
Popup {
    id: sheet

    property var rows: []
    property Item blurSource: null

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 420, 420)
    padding: 0

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.3) }
    background: Item { }

    contentItem: Item {
        implicitHeight: column.implicitHeight + 40
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true

        Accessible.role: Accessible.Dialog
        Accessible.name: "اطلاعات سریع"

        FrostedPanel {
            anchors.fill: parent
            blurSource: sheet.blurSource
            sourceRect: Qt.rect(sheet.x, sheet.y, width, height)
            tintOpacity: 0.85
            radius: 24
        }

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 20
            spacing: 0

            AppText {
                Layout.fillWidth: true
                text: "اطلاعات سریع"
                font: Theme.titleLarge
                horizontalAlignment: Text.AlignLeft
                heading: true
            }
            Item {
                Layout.fillWidth: true
                implicitHeight: 24
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: 1
                    color: Theme.outlineVariant
                }
            }
            Repeater {
                model: sheet.rows
                RowLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    Layout.bottomMargin: 6
                    spacing: 0
                    AppText {
                        text: modelData.label + " "
                        font.family: Theme.bodyFamily
                        font.pixelSize: Theme.bodyMedium.pixelSize
                        font.weight: Font.Bold
                    }
                    AppText {
                        Layout.fillWidth: true
                        text: modelData.value
                        color: Theme.onSurfaceVariant
                        wrapMode: Text.Wrap
                        // The value's own side, in physical terms.
                        LayoutMirroring.enabled: false
                        horizontalAlignment: TitleAlignment.horizontal(modelData.value)
                    }
                }
            }
            Item { implicitHeight: 20 }
            FilledButton {
                Layout.fillWidth: true
                text: "بستن"
                onClicked: sheet.close()
            }
        }
    }
}
