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

    function carryOut(operation, screen, props) {
        switch (operation) {
        case "push":
            stack.push(screenUrl(screen), props)
            break
        case "replace":
            stack.replace(stack.currentItem, screenUrl(screen), props)
            break
        case "clear":
            stack.clear(StackView.Immediate)
            stack.push(screenUrl(screen), props, StackView.Immediate)
            break
        case "pop":
            if (stack.depth > 1)
                stack.pop()
            break
        case "back":
            goBack()
            break
        }
    }

    function goBack() {
        const top = stack.currentItem
        if (top && top.refusesPop === true)
            Dialogs.confirmExit(top)
        else if (stack.depth > 1)
            stack.pop()
    }

    Connections {
        target: Navigator
        function onRequested(operation, screen, props) { window.carryOut(operation, screen, props) }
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

    Component.onCompleted: {
        Dialogs.backdrop = root
        if (storeUnavailable)
            Dialogs.confirm(stack, "ذخیره‌سازی امن در دسترس نیست",
                            "تنظیمات و ورود شما فقط تا بستن برنامه نگه داشته می‌شود.",
                            [{ "text": "تایید", "value": true }], true, null)
    }

    Shortcut {
        sequences: ["Esc", "Alt+Left"]
        context: Qt.WindowShortcut
        enabled: Dialogs.openCount === 0 // an open dialog takes Esc for itself
        onActivated: window.goBack()
    }
}
