import QtQuick
import Zorvane

// A settings row that opens and closes what it holds below it. Collapsed at first; what it holds
// is kept once built, so a setting inside keeps its state while the row is closed.
ExpandableSection {
    id: section

    property string title
    property string subtitle
    property string iconName
    property bool titleDisabled: false
    default property alias body: section.content

    keepBuilt: true
    header: SettingsRow {
        title: section.title
        subtitle: section.subtitle
        iconName: section.iconName
        titleDisabled: section.titleDisabled || !enabled
        Accessible.description: (subtitle !== "" ? subtitle + "، " : "") + section.stateText

        Icon {
            name: section.arrow
            size: 24
            color: Theme.onSurfaceVariant
        }
    }
}
