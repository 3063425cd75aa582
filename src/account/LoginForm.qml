import QtQuick
import Zorvane

// The log-in side of the welcome screen.
Item {
    AppText {
        anchors.top: parent.top
        anchors.topMargin: 32
        anchors.horizontalCenter: parent.horizontalCenter
        text: "ورود"
        font: Theme.headlineSmall
        heading: true
    }
}
