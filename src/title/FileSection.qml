import QtQuick
import Zorvane

// A collapsible part of the file list. What it holds is built while it is open only: a long
// series has hundreds of episodes per season, and nobody opens most of them.
ExpandableSection {
    id: section

    property string title: ""
    property font titleFont: Theme.titleMedium

    // The header took keyboard focus.
    signal headerFocused(Item item)

    header: ButtonBase {
        id: button
        radius: 8
        text: section.title
        labelColor: Theme.onSurface
        horizontalPadding: 12
        Accessible.description: section.stateText
        onActiveFocusChanged: if (activeFocus) section.headerFocused(button)

        contentItem: Item {
            implicitHeight: Math.max(24, headerText.implicitHeight)
            AppText {
                id: headerText
                anchors.left: parent.left
                anchors.right: arrowIcon.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: section.title
                font: section.titleFont
                elide: Text.ElideRight
                Accessible.ignored: true
            }
            Icon {
                id: arrowIcon
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                name: section.arrow
                size: 24
                color: Theme.onSurfaceVariant
            }
        }
    }
}
