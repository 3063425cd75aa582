import QtQuick
import Zorvane

// The registration side of the welcome screen.
Item {
    AppText {
        anchors.top: parent.top
        anchors.topMargin: 32
        anchors.horizontalCenter: parent.horizontalCenter
        text: "ثبت‌نام"
        font: Theme.headlineSmall
        heading: true
    }
}
