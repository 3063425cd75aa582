import QtQuick
import QtQuick.Controls.Basic as T
import Zorvane

// A button on the control bar that lists tracks (audio or subtitles) in a menu; the chosen one is
// checked. `tracks` are the model's maps ("id", "label", "selected").
IconButton {
    id: picker

    property var tracks: []
    // A first row that turns the tracks off, with this text; none when empty.
    property string offText: ""
    readonly property bool menuOpen: menu.opened
    signal chosen(int id)

    iconColor: "white"
    // As the bar's other buttons: a click leaves the keyboard with the screen's keys.
    focusPolicy: Qt.TabFocus
    enabled: tracks.length > 0
    onClicked: menu.open()

    T.Menu {
        id: menu
        y: -height

        Instantiator {
            model: picker.offText !== "" ? [{ "id": 0, "label": picker.offText, "selected": !picker.tracks.some(t => t.selected) }].concat(picker.tracks) : picker.tracks
            delegate: T.MenuItem {
                required property var modelData
                // The bar reads left to right; its menus read right to left, as Persian does.
                LayoutMirroring.enabled: true
                LayoutMirroring.childrenInherit: true
                text: modelData.label
                checkable: true
                checked: modelData.selected
                font: Theme.bodyMedium
                Accessible.name: text
                onTriggered: picker.chosen(modelData.id)
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }
}
