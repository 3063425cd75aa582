import QtQuick
import Zorvane

// The track and thumb of an on/off switch, drawn after Material 3: a filled track with a large
// thumb and a check while on, an outlined track with a small thumb while off. Decoration only:
// the control around it carries the name and the state.
Item {
    id: indicator

    property bool on: false

    implicitWidth: 52
    implicitHeight: 32
    Accessible.ignored: true

    Rectangle {
        id: track
        anchors.fill: parent
        radius: height / 2
        color: indicator.on ? (indicator.enabled ? Theme.primary : Theme.surfaceDisabled)
                            : (indicator.enabled ? Theme.surfaceContainerHighest : Theme.surfaceDisabled)
        border.width: indicator.on ? 0 : 2
        border.color: indicator.enabled ? Theme.outline : Theme.surfaceDisabled
    }
    Rectangle {
        id: thumb
        readonly property real size: indicator.on ? 24 : 16
        readonly property real inset: indicator.on ? 4 : 8
        width: size
        height: size
        radius: size / 2
        anchors.verticalCenter: parent.verticalCenter
        // The "on" end is the end edge of the reading direction, the left in our layout.
        x: (indicator.on !== indicator.LayoutMirroring.enabled) ? parent.width - size - inset : inset
        color: indicator.on ? (indicator.enabled ? Theme.onPrimary : Theme.surface)
                            : (indicator.enabled ? Theme.outline : Theme.onSurfaceDisabled)
        Behavior on x { NumberAnimation { duration: 120 } }

        Icon {
            anchors.centerIn: parent
            visible: indicator.on
            name: "check"
            size: 16
            color: indicator.enabled ? Theme.primary : Theme.onSurfaceDisabled
        }
    }
}
