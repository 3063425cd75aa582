import QtQuick
import Zorvane

// A collapsible part of the file list: a header that opens and closes it, and what it holds.
// Collapsed at first. What it holds is built while it is open only: a long series has hundreds
// of episodes per season, and nobody opens most of them.
Column {
    id: section

    property string title: ""
    property font titleFont: Theme.titleMedium
    property bool expanded: false
    property alias header: headerButton
    // Made when the part opens, let go when it closes.
    property Component content: null

    // The header took keyboard focus.
    signal headerFocused(Item item)

    ButtonBase {
        id: headerButton
        width: section.width
        radius: 8
        text: section.title
        labelColor: Theme.onSurface
        horizontalPadding: 12
        // Whether the part is open, for screen readers.
        Accessible.description: section.expanded ? "باز" : "بسته"
        onClicked: section.expanded = !section.expanded
        onActiveFocusChanged: if (activeFocus) section.headerFocused(headerButton)

        contentItem: Item {
            implicitHeight: Math.max(24, headerText.implicitHeight)
            AppText {
                id: headerText
                anchors.left: parent.left
                anchors.right: arrow.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: section.title
                font: section.titleFont
                elide: Text.ElideRight
                Accessible.ignored: true
            }
            Icon {
                id: arrow
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                name: section.expanded ? "expand_less" : "expand_more"
                size: 24
                color: Theme.onSurfaceVariant
            }
        }
    }
    Loader {
        width: section.width
        active: section.expanded
        sourceComponent: section.content
    }
}
