import QtQuick
import QtQuick.Controls.Basic as T
import Zorvane

// A slider on the video's dark control bar: a thin track filled in the primary colour and a round
// handle that carries the focus ring. Its accessible name is `name`; its tooltip adds the screen's
// keys for the same (`shortcut`). A click moves it without taking the keyboard, which stays with
// the screen's keys; reached by Tab, the arrow keys move it.
T.Slider {
    id: control

    property string name
    property string shortcut

    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    implicitHeight: 32
    Accessible.name: name
    Accessible.description: shortcut

    T.ToolTip.visible: hovered && !pressed && name !== ""
    T.ToolTip.text: shortcut !== "" ? name + " (" + shortcut + ")" : name
    T.ToolTip.delay: 600

    background: Rectangle {
        x: control.leftPadding
        y: control.topPadding + control.availableHeight / 2 - height / 2
        width: control.availableWidth
        height: 4
        radius: 2
        color: Qt.rgba(1, 1, 1, 0.3)
        Rectangle {
            width: control.visualPosition * parent.width
            height: parent.height
            radius: 2
            color: Theme.primary
        }
    }
    handle: Rectangle {
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + control.availableHeight / 2 - height / 2
        width: 14
        height: 14
        radius: 7
        color: "white"
        FocusRing {
            anchors.fill: parent
            targetRadius: 7
            shown: control.visualFocus
        }
    }
}
