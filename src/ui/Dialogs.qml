pragma Singleton
import QtQuick

// Opens dialogs on the fly, so callers need not declare one per question.
QtObject {
    // How many dialogs are open; back navigation waits while any is.
    property int openCount: 0
    // What dialogs blur behind their panel: the window's content below the overlay (RootApp sets it).
    property Item backdrop: null

    // Made on the first question, not at start-up: the dialog pulls in the blur effects.
    property Component confirmComponent: null

    // Shows a ConfirmDialog over `host` (any item in the window) and calls `done(value)` when it closes.
    function confirm(host, title, message, buttons, dismissible, done) {
        if (!confirmComponent)
            confirmComponent = Qt.createComponent("ConfirmDialog.qml")
        if (confirmComponent.status !== Component.Ready)
            console.warn(confirmComponent.errorString())
        const dialog = confirmComponent.createObject(host, {
            "title": title, "message": message, "buttons": buttons,
            "dismissible": dismissible === undefined ? true : dismissible
        })
        dialog.finished.connect(function(value) {
            if (done)
                done(value)
            dialog.destroy()
        })
        dialog.open()
        return dialog
    }
}
