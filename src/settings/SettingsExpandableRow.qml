import QtQuick
import Zorvane

// A settings row that opens and closes what it holds below it. Collapsed at first.
Column {
    id: section

    property alias title: header.title
    property alias subtitle: header.subtitle
    property alias iconName: header.iconName
    property alias titleDisabled: header.titleDisabled
    property alias header: header
    property bool expanded: false
    default property alias content: body.data

    SettingsRow {
        id: header
        width: section.width
        // Whether the part is open, for screen readers.
        Accessible.description: (subtitle !== "" ? subtitle + "، " : "") + (section.expanded ? "باز" : "بسته")
        onClicked: section.expanded = !section.expanded

        Icon {
            name: section.expanded ? "expand_less" : "expand_more"
            size: 24
            color: Theme.onSurfaceVariant
        }
    }
    Column {
        id: body
        width: section.width
        visible: section.expanded
    }
}
