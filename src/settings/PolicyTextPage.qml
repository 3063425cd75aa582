import QtQuick
import QtQuick.Controls.Basic as T
import Zorvane

// A long text of the information pages under its title: justified, with room between the lines,
// and its "**" heading markers taken out. The arrow keys, Page Up/Down, Home and End scroll it.
FocusScope {
    id: page

    property string title
    property string text
    readonly property alias body: body

    T.StackView.onActivated: forceActiveFocus()

    Rectangle {
        anchors.fill: parent
        color: Theme.surface
    }

    TitleBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: page.title
        titleFont: Qt.font({ "family": Theme.titleFamily, "pixelSize": Theme.titleLarge.pixelSize })
        showBack: true
    }

    Flickable {
        id: body
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: label.height + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        T.ScrollBar.vertical: T.ScrollBar { }

        function scrollBy(delta) {
            contentY = Math.max(0, Math.min(contentHeight - height, contentY + delta))
        }

        AppText {
            id: label
            objectName: "policyText"
            x: 16
            y: 16
            width: body.width - 32
            text: InformationContent.withoutMarkers(page.text)
            font: Theme.bodyMedium
            lineHeight: 1.8
            lineHeightMode: Text.ProportionalHeight
            horizontalAlignment: Text.AlignJustify
            wrapMode: Text.Wrap
        }
    }

    Keys.onPressed: event => {
        const line = 40
        switch (event.key) {
        case Qt.Key_Down: body.scrollBy(line); break
        case Qt.Key_Up: body.scrollBy(-line); break
        case Qt.Key_PageDown: body.scrollBy(body.height - line); break
        case Qt.Key_PageUp: body.scrollBy(-(body.height - line)); break
        case Qt.Key_Home: body.scrollBy(-body.contentHeight); break
        case Qt.Key_End: body.scrollBy(body.contentHeight); break
        default: return
        }
        event.accepted = true
    }
}
