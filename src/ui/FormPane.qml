import QtQuick
import QtQuick.Controls.Basic as T
import Zorvane

// A form's column within a margin, scrolling on its own when the window is too short for it. A
// control that takes keyboard focus is scrolled into view, so Tab never lands out of sight.
Flickable {
    id: pane

    default property alias content: column.data
    property real margin: 24

    contentWidth: width
    contentHeight: column.height + 2 * margin
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    T.ScrollBar.vertical: T.ScrollBar { }

    Column {
        id: column
        x: pane.margin
        y: pane.margin
        width: pane.width - 2 * pane.margin
    }

    function reveal(item) {
        if (!item || contentHeight <= height)
            return
        const box = item.mapToItem(column, 0, 0, item.width, item.height)
        const top = box.y + margin - 8
        const bottom = box.y + box.height + margin + 8
        if (top < contentY)
            contentY = Math.max(0, top)
        else if (bottom > contentY + height)
            contentY = Math.min(contentHeight - height, bottom - height)
    }

    // Followed through the attached property, which lives and dies with the pane.
    readonly property Item focusedItem: Window.activeFocusItem
    onFocusedItemChanged: {
        for (let p = focusedItem; p; p = p.parent) {
            if (p === column) {
                reveal(focusedItem)
                return
            }
        }
    }
}
