import QtQuick
import QtQuick.Controls.Basic as T
import Zorvane

// One colour of the theme grid: a filled circle, with a white check while it is the chosen one.
// Screen readers meet it as a radio button named by its number and colour.
T.AbstractButton {
    id: swatch

    property color swatchColor: "transparent"
    property string name
    property bool selected: false

    implicitWidth: 44
    implicitHeight: 44
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus

    // Checkable so that screen readers hear the state from the button itself; a click flips
    // `checked` on its own, so it is tied to the choice again.
    checkable: true
    checked: selected
    onClicked: swatch.checked = Qt.binding(() => swatch.selected)

    Accessible.role: Accessible.RadioButton
    Accessible.name: name
    Accessible.onPressAction: swatch.clicked()
    Accessible.onToggleAction: swatch.clicked()

    Keys.onReturnPressed: event => { if (!event.isAutoRepeat) swatch.clicked() }
    Keys.onEnterPressed: event => { if (!event.isAutoRepeat) swatch.clicked() }

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            visible: swatch.selected
            name: "check"
            filled: true
            size: 24
            color: "white"
        }
    }
    background: Rectangle {
        radius: width / 2
        color: swatch.swatchColor
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "white"
            opacity: swatch.down ? 0.24 : swatch.hovered ? 0.16 : 0
        }
        FocusRing {
            targetRadius: parent.width / 2
            shown: swatch.visualFocus
        }
    }
}
