import QtQuick
import QtQuick.Controls.Basic as T
import Zorvane

// A search field floating over content: a frosted pill with a search icon at the start, the hint
// inside until something is typed, and no outline of its own. Enter submits. `filter`, when set,
// rewrites each edit (typed or pasted) to what the field may hold.
FocusScope {
    id: field

    property string hint
    property alias text: input.text
    readonly property alias input: input
    property Item blurSource: null
    // The field's place in `blurSource`'s coordinates, for the blur behind it.
    property rect sourceRect: Qt.rect(x, y, width, height)
    property var filter: null

    // Enter or Return, with the text as it stands.
    signal submitted(string text)

    implicitHeight: Math.max(input.implicitHeight, 24) + 30
    implicitWidth: 320

    // Focus from a shortcut: the caret in the field, its text selected to type over.
    function takeFocus() {
        input.forceActiveFocus(Qt.ShortcutFocusReason)
        input.selectAll()
    }

    FrostedPanel {
        anchors.fill: parent
        blurSource: field.blurSource
        sourceRect: field.sourceRect
        tintOpacity: 0.75
        radius: 50
    }

    Icon {
        id: icon
        anchors.left: parent.left // mirrored: the start edge
        anchors.leftMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        filled: true
        size: 22
        color: Theme.onSurfaceVariant
    }

    T.TextField {
        id: input
        anchors.left: icon.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        focus: true
        activeFocusOnTab: true
        leftPadding: 0
        rightPadding: 0
        topPadding: 0
        bottomPadding: 0
        font.family: Theme.bodyFamily
        font.pixelSize: Theme.bodyLarge.pixelSize
        color: Theme.onSurface
        placeholderText: field.hint
        placeholderTextColor: Theme.onSurfaceVariant
        // The start edge, the right in our layout, whatever the script of the text.
        horizontalAlignment: TextInput.AlignLeft
        verticalAlignment: TextInput.AlignVCenter
        selectByMouse: true
        selectionColor: Theme.primary
        selectedTextColor: Theme.onPrimary
        background: Item { }

        Accessible.name: field.hint

        onTextEdited: {
            if (!field.filter)
                return
            const kept = field.filter(text)
            if (kept === text)
                return
            // The caret stays after what it followed.
            const caret = field.filter(text.substring(0, cursorPosition)).length
            text = kept
            cursorPosition = caret
        }
        onAccepted: field.submitted(text)

        // The ring goes round the whole pill, though it belongs to the text it marks.
        Item {
            x: -input.x
            y: -input.y
            width: field.width
            height: field.height
            FocusRing {
                targetRadius: field.height / 2
                shown: input.activeFocus && (input.focusReason === Qt.TabFocusReason
                                             || input.focusReason === Qt.BacktabFocusReason
                                             || input.focusReason === Qt.ShortcutFocusReason)
            }
        }
    }
}
