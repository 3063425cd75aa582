import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvane

// A guest's screen: the log-in form and the registration form side by side within a centred band.
// A focus scope, so that the keyboard comes back to the field it left when a dialog closes.
FocusScope {
    id: screen

    readonly property bool refusesPop: true

    Rectangle {
        anchors.fill: parent
        color: Theme.surface
    }

    // Whenever the screen comes to the top, the identifier field takes the keyboard: logging in is
    // what most visitors came for.
    StackView.onActivated: login.takeFocus()

    TitleBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "خوش آمدید"
    }

    RowLayout {
        id: band
        objectName: "welcomeBand"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 1000)
        spacing: 0

        LoginForm {
            id: login
            objectName: "loginForm"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1
        }
        Rectangle {
            Layout.fillHeight: true
            implicitWidth: 1
            color: Theme.outlineVariant
        }
        RegistrationForm {
            objectName: "registrationForm"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1
        }
    }
}
