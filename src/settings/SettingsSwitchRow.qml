import QtQuick
import Zorvane

// A settings row with a switch at its end. The row shows `on` and asks for the other value
// through `switched`; the setting itself decides, so the switch never drifts from it. Screen
// readers meet it as a check box with its state.
SettingsRow {
    id: row

    property bool on: false

    signal switched(bool on)

    onClicked: row.switched(!row.on)

    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: row.on
    Accessible.onToggleAction: row.clicked()

    SwitchIndicator {
        on: row.on
        enabled: row.enabled
    }
}
