import QtQuick
import Zorvane

// The log-in side of the welcome screen. Its fields start empty with every welcome screen.
FormPane {
    id: pane

    readonly property LoginFormModel model: form

    LoginFormModel {
        id: form
        onMessage: (text, outlivesScreen) => SnackBars.show(text, outlivesScreen ? null : pane)
    }

    function takeFocus() {
        identifierField.forceActiveFocus()
    }

    function submit() {
        if (form.submit())
            return
        if (form.identifierError !== "")
            identifierField.forceActiveFocus()
        else
            passwordField.forceActiveFocus()
    }

    AppText {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "ورود به حساب"
        font: Theme.headlineSmall
        heading: true
    }
    Item { width: 1; height: 24 }
    OutlinedTextField {
        id: identifierField
        objectName: "identifierField"
        width: parent.width
        label: "ایمیل یا نام کاربری"
        text: form.identifier
        errorText: form.identifierError
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        onEdited: text => form.identifier = text
        // Enter moves on rather than logging in: only the button sends the form.
        onAccepted: passwordField.forceActiveFocus()
    }
    Item { width: 1; height: 16 }
    OutlinedTextField {
        id: passwordField
        objectName: "passwordField"
        width: parent.width
        label: "رمز عبور"
        secret: true
        text: form.password
        errorText: form.passwordError
        onEdited: text => form.password = text
    }
    Item { width: 1; height: 32 }
    SubmitButton {
        width: parent.width
        text: "ورود"
        iconName: "login"
        busy: form.busy
        onClicked: pane.submit()
    }
    Item { width: 1; height: 16 }
    TextButton {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "فراموشی رمز عبور؟"
        labelColor: Theme.onSurfaceVariant
        onClicked: form.openPasswordReset()
    }
}
