import QtQuick
import Zorvane

// A part that opens and closes under its header. Collapsed at first. The header is any button
// the user makes of `header`; a click on it opens or closes the part, and `stateText` (for its
// accessible description) and `arrow` say which. What the part holds is built while it is open
// only, unless `keepBuilt` asks to keep it once built (a few rows, cheaper to keep than to remake).
Column {
    id: section

    property bool expanded: false
    // Made once, before the part is first shown: the button that opens and closes it.
    property Component header: null
    readonly property Item headerItem: headerLoader.item
    // What the part holds.
    property Component content: null
    property bool keepBuilt: false
    // For the header's accessible description: whether the part is open.
    readonly property string stateText: expanded ? "باز" : "بسته"
    // The arrow's icon name, for the header to show at its end.
    readonly property string arrow: expanded ? "expand_less" : "expand_more"

    Loader {
        id: headerLoader
        width: section.width
        sourceComponent: section.header
    }
    Connections {
        target: headerLoader.item
        ignoreUnknownSignals: true
        function onClicked() { section.expanded = !section.expanded }
    }
    Loader {
        id: contentLoader
        width: section.width
        active: section.expanded || (section.keepBuilt && status !== Loader.Null)
        visible: section.expanded
        sourceComponent: section.content
    }
}
