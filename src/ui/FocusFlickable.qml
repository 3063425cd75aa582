import QtQuick

// A scrolling area that keeps the control holding keyboard focus in view: controls inside call
// reveal(item) when they take focus, so Tab never lands on something scrolled away.
Flickable {
    id: flick

    clip: true
    boundsBehavior: Flickable.StopAtBounds

    function reveal(item) {
        const top = item.mapToItem(contentItem, 0, 0).y
        if (top < contentY)
            contentY = Math.max(0, top - 12)
        else if (top + item.height > contentY + height)
            contentY = Math.max(0, Math.min(contentHeight - height, top + item.height - height + 12))
    }
}
