import QtQuick
import Zorvane

// A row of tabs spread over its whole width (or, `fitted`, as wide as their labels and centred),
// the chosen one underlined. Each tab is on the Tab chain; the arrow keys move to the neighbouring
// tab and show it, as they do in desktop tab bars.
Item {
    id: strip

    property var tabs: []            // the tabs' texts, in reading order
    property int currentIndex: 0
    // Tab on the last tab: a function that moves the keyboard onwards and answers whether it did;
    // otherwise Tab follows the focus chain.
    property var onwards: null
    // Tabs as wide as their labels, centred: two short words across a wide pane.
    property bool fitted: false

    signal chosen(int index)

    implicitHeight: 48

    // Focus to tab `index` and show it; nothing past either end.
    function choose(index, reason) {
        if (index < 0 || index >= tabs.length)
            return
        chosen(index)
        const tab = repeater.itemAt(index)
        if (tab)
            tab.forceActiveFocus(reason === undefined ? Qt.TabFocusReason : reason)
    }

    function focusLast(reason) {
        const tab = repeater.itemAt(tabs.length - 1)
        if (tab)
            tab.forceActiveFocus(reason)
    }

    Row {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: strip.fitted ? 8 : 0
        Repeater {
            id: repeater
            model: strip.tabs
            ButtonBase {
                id: tab
                required property int index
                required property string modelData
                readonly property bool selected: strip.currentIndex === index

                objectName: "tab" + index
                width: strip.fitted ? implicitWidth : strip.width / Math.max(1, strip.tabs.length)
                height: strip.height
                radius: strip.fitted ? 4 : 0
                text: modelData
                font: Theme.titleSmall
                labelColor: selected ? Theme.primary : Theme.onSurfaceVariant
                Accessible.selected: selected
                onClicked: strip.chosen(index)
                // The neighbour on the screen's left or right, whichever way the layout runs.
                Keys.onLeftPressed: strip.choose(index + (LayoutMirroring.enabled ? 1 : -1))
                Keys.onRightPressed: strip.choose(index + (LayoutMirroring.enabled ? -1 : 1))
                Keys.onTabPressed: event => {
                    event.accepted = index === strip.tabs.length - 1 && strip.onwards !== null && strip.onwards()
                }

                Rectangle {
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: parent.width - (strip.fitted ? 16 : 32)
                    height: 3
                    radius: 1.5
                    color: Theme.primary
                    visible: tab.selected
                }
            }
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.outlineVariant
    }
}
