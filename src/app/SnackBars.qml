pragma Singleton
import QtQuick

// The one snack-bar service of the program. Messages wait their turn; a message whose screen is
// no longer shown when its turn comes (or while it shows) is dropped.
QtObject {
    id: service

    property var queue: []
    property string currentText: ""
    property var currentOwner: null
    readonly property bool showing: currentText !== ""

    function show(text, owner) {
        queue.push({ "text": text, "owner": owner === undefined ? null : owner })
        if (!showing)
            next()
    }

    function ownerShown(owner) {
        // An owner that was destroyed reads as null; an owner covered by another screen is hidden.
        if (owner === null)
            return true
        if (!owner)
            return false
        return owner.visible === true
    }

    function next() {
        while (queue.length > 0) {
            const message = queue.shift()
            if (ownerShown(message.owner)) {
                currentOwner = message.owner
                currentText = message.text
                return
            }
        }
        currentOwner = null
        currentText = ""
    }
}
