import QtQuick
import Zorvane

// The registration side of the welcome screen.
FormPane {
    id: pane

    readonly property RegistrationFormModel model: form

    RegistrationFormModel {
        id: form
        onMessage: (text, outlivesScreen) => SnackBars.show(text, outlivesScreen ? null : pane)
    }

    function submit() {
        if (form.submit())
            return
        if (form.emailError !== "")
            emailField.forceActiveFocus()
        else if (form.usernameError !== "")
            usernameField.forceActiveFocus()
        else
            passwordField.forceActiveFocus()
    }

    AppText {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "ایجاد حساب جدید"
        font: Theme.headlineSmall
        heading: true
    }
    Item { width: 1; height: 24 }
    OutlinedTextField {
        id: emailField
        objectName: "emailField"
        width: parent.width
        label: "ایمیل"
        text: form.email
        errorText: form.emailError
        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
        onEdited: text => form.email = text
        onAccepted: usernameField.forceActiveFocus()
    }
    Item { width: 1; height: 16 }
    OutlinedTextField {
        id: usernameField
        objectName: "usernameField"
        width: parent.width
        label: "نام کاربری"
        text: form.username
        errorText: form.usernameError
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        onEdited: text => form.username = text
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
        onAccepted: pane.submit()
    }
    Item { width: 1; height: 32 }
    SubmitButton {
        width: parent.width
        text: "ثبت‌نام"
        iconName: "person_add"
        busy: form.busy
        onClicked: pane.submit()
    }
}
