import QtQuick
import Zorvane

// The log-in side of the welcome screen.
Item {
    Text {
        anchors.top: parent.top
        anchors.topMargin: 32
        anchors.horizontalCenter: parent.horizontalCenter
        text: "ورود"
        font: Theme.headlineSmall
        color: Theme.onSurface
    }
}
