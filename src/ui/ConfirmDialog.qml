import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Zorvane

// The program's modal dialog: a title, a message and a row of text buttons on a frosted panel.
// `finished` carries the pressed button's value, or undefined when dismissed by a tap outside.
Popup {
    id: dialog

    property string title
    property string message
    property var buttons: []          // [{ "text": ..., "value": ... }]
    property bool dismissible: true
    property Item blurSource: Dialogs.backdrop
    property var _value: undefined

    signal finished(var value)

    function closeWith(value) {
        _value = value
        close()
    }

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: dismissible ? (Popup.CloseOnPressOutside | Popup.CloseOnEscape) : Popup.NoAutoClose
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 560, 560)
    padding: 0

    Overlay.modal: Rectangle { color: Theme.modalScrim }
    background: Item { }

    // Counted while open, whether it ends by closing or by being destroyed with its host (a stack
    // cleared under it): a count left behind would keep Esc and Alt+Left off for the rest of the run.
    property bool _counted: false
    function _uncount() {
        if (_counted) {
            _counted = false
            Dialogs.openCount--
        }
    }
    onOpened: {
        if (!_counted) {
            _counted = true
            Dialogs.openCount++
        }
        // The first button takes the keyboard, so a screen reader reads it and Enter answers.
        const first = buttonRow.itemAt(0)
        if (first)
            first.forceActiveFocus(Qt.TabFocusReason)
    }
    Component.onDestruction: _uncount()
    onClosed: {
        _uncount()
        const value = _value
        _value = undefined
        finished(value)
    }

    contentItem: Item {
        id: panel
        implicitHeight: column.implicitHeight + 40
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true

        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.title
        Accessible.description: dialog.message

        ShaderEffectSource {
            id: behind
            anchors.fill: parent
            visible: false
            live: true
            sourceItem: dialog.blurSource
            sourceRect: Qt.rect(dialog.x, dialog.y, panel.width, panel.height)
        }
        GaussianBlur {
            id: blurred
            anchors.fill: parent
            visible: false
            source: behind
            deviation: 8
            radius: 24
            samples: 49
        }
        Rectangle {
            id: mask
            anchors.fill: parent
            radius: 24
            visible: false
        }
        OpacityMask {
            anchors.fill: parent
            source: blurred
            maskSource: mask
        }
        Rectangle {
            anchors.fill: parent
            radius: 24
            antialiasing: true
            color: Theme.frostedSurface
            border.width: 1
            border.color: Theme.frostedOutline
        }

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 20
            spacing: 0

            AppText {
                Layout.fillWidth: true
                text: dialog.title
                font: Theme.titleLarge
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                heading: true
            }
            Item { implicitHeight: 16 }
            AppText {
                Layout.fillWidth: true
                text: dialog.message
                color: Theme.onSurfaceVariant
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
            }
            Item { implicitHeight: 20 }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Item { Layout.fillWidth: true }
                Repeater {
                    id: buttonRow
                    model: dialog.buttons
                    TextButton {
                        required property var modelData
                        text: modelData.text
                        onClicked: dialog.closeWith(modelData.value)
                    }
                }
            }
        }
    }
}
