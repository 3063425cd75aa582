import QtQuick
import QtQuick.Controls.Basic
import Zorvane

// The window and the single navigation stack of the program, laid out right to left.
ApplicationWindow {
    id: window

    // The first screen; start-up may open another (tests, screen captures).
    property string initialScreen: "StartScreen"
    property var initialProps: ({})
    // Set when the secure store could not be reached: the user is told once that nothing is kept.
    property bool storeUnavailable: false
    readonly property alias stack: stack

    title: "Zorvane"
    width: 1280
    height: 800
    minimumWidth: 900
    minimumHeight: 600
    visible: true
    color: Theme.surface
    font.family: Theme.bodyFamily

    function screenUrl(name) {
        return Qt.resolvedUrl(name + ".qml")
    }

    function carryOut(move, screen, props) {
        switch (move) {
        case Navigator.Push:
            stack.push(screenUrl(screen), props)
            break
        case Navigator.Replace:
            stack.replace(stack.currentItem, screenUrl(screen), props)
            break
        case Navigator.Clear:
            stack.clear(StackView.Immediate)
            stack.push(screenUrl(screen), props, StackView.Immediate)
            break
        case Navigator.Pop:
            if (stack.depth > 1)
                stack.pop()
            break
        case Navigator.Back:
            goBack()
            break
        }
    }

    function confirmExit(host) {
        Dialogs.confirm(host, "خروج از برنامه", "آیا مطمئن هستید که می‌خواهید خارج شوید؟",
                        [{ "text": "خیر", "value": false }, { "text": "بله", "value": true }], true,
                        function(value) { if (value === true) Qt.quit() })
    }

    function goBack() {
        const top = stack.currentItem
        if (top && top.refusesPop === true)
            confirmExit(top)
        else if (stack.depth > 1)
            stack.pop()
    }

    IdleMemoryTrim { window: window }

    Connections {
        target: Navigator
        function onRequested(move, view, properties) { window.carryOut(move, view, properties) }
    }

    Item {
        id: root
        anchors.fill: parent
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true

        StackView {
            id: stack
            anchors.fill: parent
            Component.onCompleted: push(window.screenUrl(window.initialScreen), window.initialProps, StackView.Immediate)
        }

        SnackBarHost { }

        // The mouse's back button; other buttons pass through to what is below.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.BackButton
            onClicked: window.goBack()
        }
    }

    function tellStoreUnavailable() {
        Dialogs.confirm(stack, "ذخیره‌سازی امن در دسترس نیست",
                        "تنظیمات و ورود شما فقط تا بستن برنامه نگه داشته می‌شود.",
                        [{ "text": "تایید", "value": true }], true, null)
    }

    // The player cannot work without its library, so the program ends once the user has read why.
    function reportMissingVideoLibrary(name) {
        Dialogs.confirm(stack, "کتابخانه پخش ویدیو بارگذاری نشد",
                        "زوروان بدون کتابخانه پخش ویدیو کار نمی‌کند. لطفاً آن را نصب کنید و برنامه را دوباره باز کنید.\n" + name,
                        [{ "text": "خروج", "value": true }], false, function() { Qt.exit(1) })
    }

    // Start-up may learn only after the first frame that the store does not answer.
    onStoreUnavailableChanged: if (storeUnavailable) tellStoreUnavailable()

    Component.onCompleted: {
        Dialogs.backdrop = root
        if (storeUnavailable)
            tellStoreUnavailable()
    }

    Shortcut {
        sequences: ["Esc", "Alt+Left"]
        context: Qt.WindowShortcut
        enabled: Dialogs.openCount === 0 // an open dialog takes Esc for itself
        onActivated: window.goBack()
    }
}
