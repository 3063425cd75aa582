import QtQuick
import Zorvane

// Where a new account is activated with the six-digit code the server mailed.
CardScreen {
    id: screen

    // Where the code was sent; never changes.
    property string email

    readonly property EmailVerificationScreenModel model: verification

    title: "تأیید ایمیل"

    EmailVerificationScreenModel {
        id: verification
        email: screen.email
        onMessage: (text, outlivesScreen) => SnackBars.show(text, outlivesScreen ? null : screen)
    }

    function verify() {
        if (!verification.verify())
            codeField.forceActiveFocus()
    }

    initialFocus: codeField

    Column {
        width: parent.width

        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "کد تأیید به ایمیل شما (" + verification.email + ") ارسال شد."
            font.family: Theme.bodyFamily
            font.pixelSize: 16
        }
        Item { width: 1; height: 16 }
        OutlinedTextField {
            id: codeField
            objectName: "codeField"
            width: parent.width
            backdropColor: screen.cardColor
            label: "کد تأیید"
            text: verification.code
            errorText: verification.codeError
            inputMethodHints: Qt.ImhPreferNumbers
            onEdited: text => verification.code = text
            onAccepted: screen.verify()
        }
        Item { width: 1; height: 32 }
        SubmitButton {
            width: parent.width
            text: "تأیید"
            iconName: "check"
            busy: verification.busy
            onClicked: screen.verify()
        }
        Item { width: 1; height: 16 }
        FilledButton {
            objectName: "resendButton"
            width: parent.width
            height: 50
            radius: 10
            iconName: "refresh"
            text: verification.resendLabel
            enabled: verification.canResend
            onClicked: verification.resend()
        }
    }
}
