import QtQuick
import Zorvane

// A forgotten password set anew in three stages: the address a code goes to, the code, and the
// new password. Each stage's form fades into the next.
CardScreen {
    id: screen

    readonly property PasswordResetScreenModel model: reset

    title: "بازیابی رمز عبور"

    PasswordResetScreenModel {
        id: reset
        onMessage: (text, outlivesScreen) => SnackBars.show(text, outlivesScreen ? null : screen)
        // Once the new form takes input, after this change has settled.
        onStageIndexChanged: Qt.callLater(() => stages.forms[reset.stageIndex].field.forceActiveFocus())
    }

    function submit() {
        if (!reset.submit())
            stages.forms[reset.stageIndex].field.forceActiveFocus()
    }

    initialFocus: stages.forms[reset.stageIndex].field

    // One stage: instruction, field, button. Only the current one takes input; the others fade out.
    component StageForm: Column {
        id: form

        property int stage
        property alias instruction: instructionText.text
        property alias field: stageField
        property alias label: stageField.label
        property alias text: stageField.text
        property alias errorText: stageField.errorText
        property alias secret: stageField.secret
        property alias inputMethodHints: stageField.inputMethodHints
        signal edited(string text)
        property alias buttonText: button.text
        property alias buttonIcon: button.iconName
        readonly property bool current: reset.stageIndex === stage

        width: parent.width
        opacity: current ? 1 : 0
        visible: opacity > 0
        enabled: current
        Behavior on opacity { NumberAnimation { duration: 300 } }

        AppText {
            id: instructionText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: Theme.bodyFamily
            font.pixelSize: 16
        }
        Item { width: 1; height: 16 }
        OutlinedTextField {
            id: stageField
            width: parent.width
            backdropColor: screen.cardColor
            onEdited: text => form.edited(text)
            onAccepted: screen.submit()
        }
        Item { width: 1; height: 32 }
        SubmitButton {
            id: button
            width: parent.width
            busy: reset.busy
            onClicked: screen.submit()
        }
    }

    Item {
        id: stages
        width: parent.width
        height: forms[reset.stageIndex].height
        Behavior on height { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }

        // Indexed like the stages, so the current form is found by the model's stage.
        readonly property var forms: [emailForm, codeForm, passwordForm]

        StageForm {
            id: emailForm
            objectName: "emailStage"
            stage: 0
            instruction: "ایمیل خود را وارد کنید تا کد بازیابی برای شما ارسال شود."
            label: "ایمیل"
            text: reset.email
            errorText: reset.emailError
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            onEdited: text => reset.email = text
            buttonText: "ارسال کد"
            buttonIcon: "send"
        }
        StageForm {
            id: codeForm
            objectName: "codeStage"
            stage: 1
            instruction: reset.codeInstruction
            label: "کد تایید"
            text: reset.code
            errorText: reset.codeError
            inputMethodHints: Qt.ImhPreferNumbers
            onEdited: text => reset.code = text
            buttonText: "تایید کد"
            buttonIcon: "check"
        }
        StageForm {
            id: passwordForm
            objectName: "newPasswordStage"
            stage: 2
            instruction: "رمز عبور جدید خود را وارد کنید."
            label: "رمز عبور جدید"
            secret: true
            text: reset.newPassword
            errorText: reset.newPasswordError
            onEdited: text => reset.newPassword = text
            buttonText: "ذخیره رمز جدید"
            buttonIcon: "save"
        }
    }
}
