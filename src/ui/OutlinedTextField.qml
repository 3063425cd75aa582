import QtQuick
import QtQuick.Controls.Basic as T
import Zorvane

// An outlined text field: its label inside the outline until the field is used, then on the
// outline; the validation message under it; for secrets, an eye button that shows or hides the
// text. The label is also the field's accessible name, and the message its description.
FocusScope {
    id: root

    property string label
    property string errorText
    property bool secret: false
    property alias text: input.text
    property alias inputMethodHints: input.inputMethodHints
    readonly property alias input: input
    // What the field sits on: the floating label cuts the outline with it.
    property color backdropColor: Theme.surface
    // Whether a secret is shown in the clear; the eye button flips it.
    property bool revealed: false

    // Edits by the user, not changes of `text` from a binding.
    signal edited(string text)
    // Enter or Return in the field.
    signal accepted()

    readonly property bool hasError: errorText !== ""
    readonly property color accent: hasError ? Theme.error : Theme.primary

    implicitWidth: 280
    implicitHeight: input.height + (hasError ? message.implicitHeight + 4 : 0)
    activeFocusOnTab: false

    T.TextField {
        id: input
        width: parent.width
        height: 56
        focus: true
        activeFocusOnTab: true
        font: Theme.bodyLarge
        color: Theme.onSurface
        selectionColor: Theme.primary
        selectedTextColor: Theme.onPrimary
        placeholderText: ""
        verticalAlignment: TextInput.AlignVCenter
        leftPadding: 16 + (root.secret && root.mirrored ? eye.width : 0)
        rightPadding: 16 + (root.secret && !root.mirrored ? eye.width : 0)
        echoMode: root.secret && !root.revealed ? TextInput.Password : TextInput.Normal
        selectByMouse: true

        Accessible.name: root.label
        Accessible.description: root.errorText
        // Qt 6.4 blanks the name of a field flagged as a password edit, and its TextField raises
        // that flag from the echo mode whenever accessibility is on: the bus would offer a
        // nameless field. Our name is the label, never the typed text, so the flag is kept down;
        // the field is still a password text to screen readers, which Qt derives from the echo
        // mode itself.
        Accessible.passwordEdit: false
        Accessible.onPasswordEditChanged: if (Accessible.passwordEdit) Accessible.passwordEdit = false

        onTextEdited: root.edited(text)
        onAccepted: root.accepted()

        // Focus from the keyboard, which the ring marks; a click shows the thicker outline only.
        readonly property bool keyboardFocus: activeFocus
            && (focusReason === Qt.TabFocusReason || focusReason === Qt.BacktabFocusReason
                || focusReason === Qt.ShortcutFocusReason)

        background: Rectangle {
            radius: 4
            color: "transparent"
            border.width: input.activeFocus ? 2 : 1
            border.color: root.hasError || input.activeFocus ? root.accent
                        : input.hovered ? Theme.onSurface : Theme.outline
            FocusRing {
                targetRadius: parent.radius
                shown: input.keyboardFocus
            }
        }
    }

    // Right to left: the label and the text start at the right, the eye sits at the left.
    readonly property bool mirrored: LayoutMirroring.enabled

    // The label, floating on the outline once the field has focus or text; the surface behind it
    // cuts the outline so the label stays readable.
    Rectangle {
        id: labelPlate
        readonly property bool floating: input.activeFocus || input.text !== ""
        x: root.mirrored ? input.width - width - 12 : 12
        y: floating ? -height / 2 : (input.height - height) / 2
        width: labelText.implicitWidth + 8
        height: labelText.implicitHeight
        color: floating ? root.backdropColor : "transparent"
        Behavior on y { NumberAnimation { duration: 120 } }

        AppText {
            id: labelText
            anchors.centerIn: parent
            text: root.label
            font: labelPlate.floating ? Theme.bodySmall : Theme.bodyLarge
            color: root.hasError ? Theme.error : input.activeFocus ? Theme.primary : Theme.onSurfaceVariant
            Accessible.ignored: true // the field carries it as its name
        }
    }

    IconButton {
        id: eye
        visible: root.secret
        anchors.verticalCenter: input.verticalCenter
        anchors.right: input.right // mirrored: the end edge, the left in our layout
        anchors.rightMargin: 4
        iconName: root.revealed ? "visibility_off" : "visibility"
        tooltip: root.revealed ? "پنهان کردن رمز عبور" : "نمایش رمز عبور"
        onClicked: root.revealed = !root.revealed
    }

    AppText {
        id: message
        visible: root.hasError
        anchors.top: input.bottom
        anchors.topMargin: 4
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        horizontalAlignment: Text.AlignLeft // mirrored: the start edge
        wrapMode: Text.Wrap
        text: root.errorText
        font: Theme.bodySmall
        color: Theme.error
    }
}
