pragma Singleton
import QtQuick

// The one snack-bar service of the program. Messages wait their turn; a message whose screen is
// no longer shown when its turn comes (or while it shows) is dropped.
QtObject {
    id: service

    property var queue: []
    property string currentText: ""
    property var currentOwner: null
    // Whether the message on show was given an owner at all: a destroyed owner reads as null too,
    // and must not pass for a message that belongs to the whole window.
    property bool currentHasOwner: false
    // Goes up with every message put on show, even when its text repeats the previous one, so the
    // host restarts its timer for each.
    property int shownCount: 0
    readonly property bool showing: currentText !== ""

    function show(text, owner) {
        const hasOwner = owner !== undefined && owner !== null
        queue.push({ "text": text, "owner": hasOwner ? owner : null, "hasOwner": hasOwner })
        if (!showing)
            next()
    }

    // An owner that was destroyed reads as null; an owner covered by another screen is hidden.
    function ownerShown(owner, hasOwner) {
        if (!hasOwner)
            return true
        return !!owner && owner.visible === true
    }

    function currentOwnerShown() {
        return ownerShown(currentOwner, currentHasOwner)
    }

    function next() {
        while (queue.length > 0) {
            const message = queue.shift()
            if (ownerShown(message.owner, message.hasOwner)) {
                currentOwner = message.owner
                currentHasOwner = message.hasOwner
                currentText = message.text
                shownCount++
                return
            }
        }
        currentOwner = null
        currentHasOwner = false
        currentText = ""
    }
}
