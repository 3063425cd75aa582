import QtQuick
import Zorvane

// Who the program is for, in two lines, and its version.
Column {
    id: block

    width: parent ? parent.width : 320
    spacing: 0

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        AppText {
            id: name
            text: "زوروان,"
            font.family: Theme.titleFamily
            font.pixelSize: Theme.headlineSmall.pixelSize
            heading: true
        }
        AppText {
            anchors.baseline: name.baseline
            text: " همسفر شما در دنیای انیمه."
            font: Theme.titleMedium
        }
    }
    Item { width: 1; height: 10 }
    AppText {
        width: block.width
        text: "پلتفرمی جامع برای کشف، مشاهده و پیگیری انیمه‌های مورد علاقه‌ی شما."
        font: Theme.bodyMedium
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    Item { width: 1; height: 20 }
    AppText {
        width: block.width
        text: InformationContent.versionLine
        font: Theme.bodyMedium
        horizontalAlignment: Text.AlignHCenter
    }
}
