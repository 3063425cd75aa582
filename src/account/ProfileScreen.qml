import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Zorvane

// The page "حساب کاربری" of the main shell: the account as the server describes it, with the
// settings, the log-out and the download page. Four looks: loading, failed, nothing found, and the
// profile itself (a panel with the name and e-mail beside a column of account details).
Rectangle {
    id: page
    objectName: "profileScreen"

    // Whether the shell shows this page now; a page on its own is always shown.
    property bool shown: true

    readonly property alias model: profile
    readonly property int look: profile.look
    readonly property bool loading: look === ProfileScreenModel.Loading
    readonly property bool loaded: look === ProfileScreenModel.Loaded
    // The refused-token dialog waits until the user sees the failed look.
    readonly property bool reloginDialogDue: profile.reloginDialogDue && shown && visible

    // The paid plan's green, dark enough to read on the light surface and light enough on the dark.
    readonly property color proGreen: Theme.dark ? Qt.rgba(129 / 255, 199 / 255, 132 / 255, 1)
                                                 : Qt.rgba(46 / 255, 125 / 255, 50 / 255, 1)

    color: Theme.surface

    function faded(color, opacity) {
        return Qt.rgba(color.r, color.g, color.b, opacity)
    }

    ProfileScreenModel {
        id: profile
        onMessage: text => SnackBars.show(text, page)
    }

    onReloginDialogDueChanged: if (reloginDialogDue) Qt.callLater(showReloginDialog)
    Component.onCompleted: if (reloginDialogDue) Qt.callLater(showReloginDialog)

    function showReloginDialog() {
        if (!page.reloginDialogDue)
            return
        profile.reloginDialogShown()
        Dialogs.confirm(page, "خطا در پردازش اطلاعات", "لطفا مجددا وارد حساب کاربری خود شوید.",
                        [{ "text": "تایید", "value": true }], false, function() { profile.endSession() })
    }

    function askLogOut() {
        if (!page.loaded)
            return
        Dialogs.confirm(page, "خروج از حساب کاربری", "آیا مطمئن هستید که می\u200Cخواهید از حساب خود خارج شوید؟",
                        [{ "text": "خیر", "value": false }, { "text": "بله", "value": true }], true,
                        function(value) { if (value === true) profile.logOut() })
    }

    TitleBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        z: 1
        title: page.look === ProfileScreenModel.Failed ? "خطا"
             : page.look === ProfileScreenModel.Empty ? "" : "حساب کاربری"
    }
    Row {
        z: 1
        visible: page.loading || page.loaded
        anchors.verticalCenter: bar.verticalCenter
        anchors.right: bar.right // mirrored: the end edge, the left in our layout
        anchors.rightMargin: 16
        spacing: 4
        IconButton {
            objectName: "settingsButton"
            iconName: "settings"
            tooltip: "تنظیمات"
            onClicked: Navigator.push(Screen.SettingsScreen)
        }
        IconButton {
            objectName: "logOutButton"
            iconName: "logout"
            tooltip: "خروج از حساب"
            enabled: page.loaded
            opacity: enabled ? 1 : 0.38
            onClicked: page.askLogOut()
        }
    }

    // The failed look and the empty one: one centred line.
    AppText {
        objectName: "profileMessage"
        anchors.centerIn: parent
        width: parent.width - 32
        visible: page.look === ProfileScreenModel.Failed || page.look === ProfileScreenModel.Empty
        text: page.look === ProfileScreenModel.Failed ? profile.errorText : "هیچ اطلاعاتی یافت نشد."
        color: page.look === ProfileScreenModel.Failed ? Theme.error : Theme.onSurface
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    // The profile, and while it loads, its outline under the sheen.
    RowLayout {
        id: body
        objectName: "profileBody"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: page.loading || page.loaded
        spacing: 0

        // The panel: the person, the name and e-mail, and the way to the download page.
        Item {
            Layout.fillHeight: true
            Layout.preferredWidth: (body.width - 1) * 2 / 5

            LinearGradient {
                anchors.fill: parent
                start: Qt.point(0, 0)
                end: Qt.point(width, height)
                gradient: Gradient {
                    GradientStop { position: 0.0; color: page.faded(Theme.primaryContainer, 0.7) }
                    GradientStop { position: 1.0; color: page.faded(Theme.tertiaryContainer, 0.35) }
                }
            }

            Column {
                anchors.centerIn: parent
                width: parent.width - 32
                visible: page.loaded

                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 140
                    height: 140
                    radius: 70
                    color: Theme.primary
                    Icon {
                        anchors.centerIn: parent
                        name: "person"
                        filled: true
                        size: 110
                        color: Theme.onPrimary
                    }
                }
                Item { width: 1; height: 24 }
                AppText {
                    objectName: "userName"
                    width: parent.width
                    text: profile.userName
                    font.family: Theme.bodyFamily
                    font.pixelSize: 32
                    font.weight: Font.Bold
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                }
                Item { width: 1; height: 12 }
                AppText {
                    objectName: "email"
                    width: parent.width
                    text: profile.email
                    font.family: Theme.bodyFamily
                    font.pixelSize: 18
                    color: Theme.onSurfaceVariant
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                }
                Item { width: 1; height: 40 }
                FilledButton {
                    objectName: "downloadPageButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(300, parent.width)
                    iconName: "web"
                    text: "وب\u200Cسایت ما - دانلود زوروان"
                    onClicked: profile.openDownloadPage()
                }
            }

            ShimmerPlaceholder {
                anchors.centerIn: parent
                width: 300
                height: panelShapes.height
                visible: page.loading

                Column {
                    id: panelShapes
                    width: parent.width
                    SheenShape { anchors.horizontalCenter: parent.horizontalCenter; width: 140; height: 140; radius: 70 }
                    Item { width: 1; height: 24 }
                    SheenShape { anchors.horizontalCenter: parent.horizontalCenter; width: 200; height: 32; radius: 4 }
                    Item { width: 1; height: 12 }
                    SheenShape { anchors.horizontalCenter: parent.horizontalCenter; width: 250; height: 18; radius: 4 }
                    Item { width: 1; height: 40 }
                    SheenShape { anchors.horizontalCenter: parent.horizontalCenter; width: 300; height: 50; radius: 12 }
                }
            }
        }

        Rectangle {
            Layout.fillHeight: true
            implicitWidth: 1
            color: Theme.outlineVariant
        }

        // The details: a heading, then one row per fact, divided.
        FocusFlickable {
            id: details
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: detailColumn.height + 80

            Column {
                id: detailColumn
                x: 48
                y: 40
                width: details.width - 96
                visible: page.loaded

                AppText {
                    width: parent.width
                    text: "جزئیات اشتراک و حساب"
                    font.family: Theme.bodyFamily
                    font.pixelSize: 28
                    font.weight: Font.Bold
                    color: Theme.primary
                    horizontalAlignment: Text.AlignLeft // mirrored: the start edge
                    wrapMode: Text.Wrap
                    heading: true
                }
                Item { width: 1; height: 30 }
                Repeater {
                    model: profile.rows
                    Column {
                        required property var modelData
                        required property int index
                        width: detailColumn.width

                        Rectangle {
                            visible: index > 0
                            width: parent.width
                            height: 1
                            color: Theme.outlineVariant
                        }
                        RowLayout {
                            width: parent.width
                            height: Math.max(label.implicitHeight, value.implicitHeight) + 36
                            spacing: 16
                            AppText {
                                id: label
                                text: modelData.label
                                font.family: Theme.bodyFamily
                                font.pixelSize: 18
                                font.weight: Font.Bold
                                color: page.faded(Theme.onSurface, 0.8)
                            }
                            Item { Layout.fillWidth: true }
                            AppText {
                                id: value
                                objectName: "value" + index
                                Layout.maximumWidth: detailColumn.width * 0.6
                                text: modelData.value
                                font.family: Theme.bodyFamily
                                font.pixelSize: 18
                                color: modelData.pro ? page.proGreen : Theme.onSurface
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                }
            }

            ShimmerPlaceholder {
                x: 48
                y: 40
                width: details.width - 96
                height: detailShapes.height
                visible: page.loading

                Column {
                    id: detailShapes
                    width: parent.width
                    SheenShape { width: 250; height: 28; radius: 4 }
                    Item { width: 1; height: 30 }
                    Repeater {
                        model: 4
                        Column {
                            required property int index
                            width: detailShapes.width
                            SheenShape { visible: index > 0; width: parent.width; height: 1 }
                            Item {
                                width: parent.width
                                height: 54
                                SheenShape { anchors.left: parent.left; anchors.verticalCenter: parent.verticalCenter; width: 120; height: 18; radius: 4 }
                                SheenShape { anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; width: 80; height: 18; radius: 4 }
                            }
                        }
                    }
                }
            }
        }
    }
}
