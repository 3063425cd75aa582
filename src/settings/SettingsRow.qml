import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic as T
import Zorvane

// One row of a settings card: a leading icon, the title with its subtitle below, and whatever
// the row shows at its end edge. The whole row is the control, named by its title and described
// by its subtitle; a click, Space, Enter or a screen reader's action presses it.
T.AbstractButton {
    id: row

    property string title
    property string subtitle
    property string iconName
    // Greys the title (and icon) out: whenever the row is disabled, and wherever else the
    // setting it stands for is off limits.
    property bool titleDisabled: !enabled
    default property alias trailing: endSlot.data

    implicitHeight: Math.max(56, layout.implicitHeight + 24)
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    horizontalPadding: 16
    verticalPadding: 12

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: subtitle
    Accessible.onPressAction: row.clicked()

    Keys.onReturnPressed: event => { if (!event.isAutoRepeat) row.clicked() }
    Keys.onEnterPressed: event => { if (!event.isAutoRepeat) row.clicked() }

    contentItem: RowLayout {
        id: layout
        spacing: 16

        Icon {
            visible: row.iconName !== ""
            name: row.iconName
            size: 24
            color: row.titleDisabled ? Theme.onSurfaceDisabled : Theme.onSurfaceVariant
            Layout.alignment: Qt.AlignVCenter
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            AppText {
                Layout.fillWidth: true
                text: row.title
                font.family: Theme.bodyFamily
                font.pixelSize: Theme.titleMedium.pixelSize
                font.weight: Font.DemiBold
                color: row.titleDisabled ? Theme.onSurfaceDisabled : Theme.onSurface
                horizontalAlignment: Text.AlignLeft // mirrored: the start edge
                wrapMode: Text.Wrap
                Accessible.ignored: true // the row carries it as its name
            }
            AppText {
                Layout.fillWidth: true
                visible: row.subtitle !== ""
                text: row.subtitle
                font: Theme.bodyMedium
                color: Theme.onSurfaceVariant
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                Accessible.ignored: true // read as the row's description
            }
        }
        Item {
            id: endSlot
            visible: children.length > 0
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
            Layout.alignment: Qt.AlignVCenter
        }
    }

    background: Rectangle {
        color: "transparent"
        Rectangle {
            anchors.fill: parent
            color: Theme.onSurface
            opacity: !row.enabled ? 0
                   : row.down ? Theme.pressedOpacity
                   : row.visualFocus ? Theme.focusOpacity
                   : row.hovered ? Theme.hoverOpacity : 0
        }
        FocusRing {
            targetRadius: 4
            shown: row.visualFocus
        }
    }
}
