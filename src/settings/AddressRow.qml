import QtQuick
import QtQuick.Layouts
import Zorvane

// One donation address: the network's name, the address in a fixed-width face, and a button
// that copies it. The button says which address it copies.
RowLayout {
    id: row

    property string network
    property string address
    property string owner

    signal copyRequested(string address)

    spacing: 8

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 4
        AppText {
            Layout.fillWidth: true
            text: row.network + ":"
            font.family: Theme.bodyFamily
            font.pixelSize: Theme.bodyMedium.pixelSize
            font.weight: Font.Bold
            horizontalAlignment: Text.AlignLeft
        }
        AppText {
            Layout.fillWidth: true
            text: row.address
            // Windows has no face answering to the generic name.
            font.family: Qt.platform.os === "windows" ? "Consolas" : "monospace"
            font.pixelSize: Theme.bodyMedium.pixelSize
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.WrapAnywhere
        }
    }
    IconButton {
        Layout.alignment: Qt.AlignVCenter
        iconName: "content_copy"
        iconSize: 18
        tooltip: "کپی کردن آدرس"
        Accessible.name: "کپی کردن آدرس " + row.network + (row.owner !== "" ? " " + row.owner : "")
        Accessible.description: row.address
        onClicked: row.copyRequested(row.address)
    }
}
