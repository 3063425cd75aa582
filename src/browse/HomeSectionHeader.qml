import QtQuick
import Zorvane

// A home section's header on the page's background: its title at the start and, when the title
// names a category, "نمایش بیشتر" at the end. `copy` marks the pinned duplicate, which only the
// mouse uses: the keyboard and screen readers meet the header in its place in the list.
Rectangle {
    id: header

    property int section: -1
    property string title: ""
    property string cataloguePath: ""
    property bool copy: false
    readonly property alias moreButton: more

    signal openSection(int section)
    // Tab or Shift+Tab on the button, for a list that leads the keyboard from row to row.
    signal tabbed(bool forward)

    color: Theme.surface

    AppText {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: more.visible ? more.left : parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        text: header.title
        font: Theme.titleLarge
        horizontalAlignment: Text.AlignLeft
        elide: Text.ElideRight
        heading: true
        Accessible.ignored: header.copy
    }
    TextButton {
        id: more
        visible: header.cataloguePath !== ""
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        text: "نمایش بیشتر"
        focusPolicy: header.copy ? Qt.NoFocus : Qt.StrongFocus
        Accessible.ignored: header.copy
        onClicked: header.openSection(header.section)
        Keys.onTabPressed: header.tabbed(true)
        Keys.onBacktabPressed: header.tabbed(false)
    }
}
