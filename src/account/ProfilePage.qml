import QtQuick
import Zorvane

// The account's page of the main shell. For now it offers the settings and the log-out; the
// account's details come next.
Rectangle {
    id: page

    readonly property ProfilePageModel model: profile

    color: Theme.surface

    ProfilePageModel { id: profile }

    function askLogOut() {
        Dialogs.confirm(page, "خروج از حساب کاربری", "آیا مطمئن هستید که می‌خواهید از حساب خود خارج شوید؟",
                        [{ "text": "خیر", "value": false }, { "text": "بله", "value": true }], true,
                        function(value) { if (value === true) profile.logOut() })
    }

    TitleBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "حساب کاربری"
    }
    Row {
        anchors.verticalCenter: bar.verticalCenter
        anchors.right: bar.right // mirrored: the end edge, the left in our layout
        anchors.rightMargin: 16
        spacing: 4
        IconButton {
            iconName: "settings"
            tooltip: "تنظیمات"
            onClicked: Navigator.push(Screen.SettingsScreen)
        }
        IconButton {
            iconName: "logout"
            tooltip: "خروج از حساب"
            onClicked: page.askLogOut()
        }
    }
    Icon {
        anchors.centerIn: parent
        name: "person"
        size: 96
        color: Theme.onSurfaceVariantFaint
    }
}
