import QtQuick
import Zorvane

// A settings row with a switch at its end. The row shows `on` and asks for the other value
// through `switched`; the setting itself decides, so the switch never drifts from it. Screen
// readers meet it as a check box with its state.
SettingsRow {
    id: row

    property bool on: false

    signal switched(bool on)

    // Checkable so that screen readers hear the state from the button itself; a click flips
    // `checked` on its own, so it is tied to the setting again once the setting has answered.
    checkable: true
    checked: row.on
    onClicked: {
        row.switched(!row.on)
        row.checked = Qt.binding(() => row.on)
    }

    Accessible.role: Accessible.CheckBox
    Accessible.onToggleAction: row.clicked()

    SwitchIndicator {
        on: row.on
        enabled: row.enabled
    }
}
