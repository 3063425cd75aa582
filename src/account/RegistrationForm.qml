import QtQuick
import Zorvane

// The registration side of the welcome screen.
Item {
    Text {
        anchors.top: parent.top
        anchors.topMargin: 32
        anchors.horizontalCenter: parent.horizontalCenter
        text: "ثبت‌نام"
        font: Theme.headlineSmall
        color: Theme.onSurface
    }
}
