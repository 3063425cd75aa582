import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic as T
import Zorvane

// The settings screen, pushed over the shell: the settings and their actions in the first column
// (at the right), the program's information in the second. Each column scrolls on its own.
FocusScope {
    id: screen

    readonly property SettingsScreenModel model: settings
    property alias colorsExpanded: colors.expanded
    property alias faqExpanded: information.faqExpanded

    T.StackView.onActivated: forceActiveFocus()

    SettingsScreenModel {
        id: settings
        onMessage: text => SnackBars.show(text, screen)
    }

    readonly property var confirmButtons: [{ "text": "لغو", "value": false }, { "text": "تایید", "value": true }]

    function askClearCache() {
        Dialogs.confirm(screen, "پاک کردن حافظه پنهان", "آیا از پاک کردن حافظه پنهان مطمئن هستید؟",
                        confirmButtons, true, function(value) { if (value === true) settings.clearCache() })
    }
    function askRestoreDefaults() {
        Dialogs.confirm(screen, "بازگردانی تنظیمات", "تمام تنظیمات به حالت اولیه بازگردانده می‌شود. آیا ادامه می‌دهید؟",
                        confirmButtons, true, function(value) { if (value === true) settings.restoreDefaults() })
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.surface
    }

    TitleBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "تنظیمات"
        titleFont: Qt.font({ "family": Theme.titleFamily, "pixelSize": Theme.titleLarge.pixelSize, "bold": true })
        showBack: true
    }

    // 24 pixels round the body and between the columns: half of it is the body's margin, half each
    // column's own, which leaves the cards' shadows room inside the scrolling area.
    RowLayout {
        id: columns
        readonly property real shared: width - 4 * 12
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        anchors.topMargin: 0
        spacing: 0

        FormPane {
            id: first
            objectName: "settingsColumn"
            margin: 12
            Layout.fillHeight: true
            Layout.preferredWidth: columns.shared * 3 / 5 + 24

            Column {
                width: parent.width
                spacing: 20

                ElevatedCard {
                    width: parent.width
                    padding: 0

                    Column {
                        width: parent.width
                        topPadding: 8
                        bottomPadding: 8

                        SettingsSwitchRow {
                            width: parent.width
                            title: "استفاده از تم سیستم"
                            subtitle: "تنظیم خودکار تم برنامه بر اساس تم سیستم شما."
                            iconName: "brightness_auto"
                            on: settings.useSystemTheme
                            enabled: settings.systemThemeSwitchEnabled
                            onSwitched: on => settings.setUseSystemTheme(on)
                        }
                        CardDivider { }
                        SettingsSwitchRow {
                            width: parent.width
                            title: "تم دارک"
                            subtitle: "فعال یا غیرفعال کردن تم تیره برای کاهش خستگی چشم در شب."
                            iconName: "dark_mode"
                            on: settings.isDark
                            enabled: settings.darkSwitchEnabled
                            onSwitched: on => settings.setDark(on)
                        }
                        CardDivider { }
                        SettingsSwitchRow {
                            width: parent.width
                            title: "استفاده از رنگ تم سیستم"
                            subtitle: "این ویژگی به اندروید ۱۲ یا بالاتر نیاز دارد."
                            iconName: "colorize"
                            on: settings.useSystemColor
                            enabled: settings.systemColorSwitchEnabled
                        }
                        CardDivider { }
                        SettingsExpandableRow {
                            id: colors
                            objectName: "colorsRow"
                            width: parent.width
                            title: "رنگ‌های تم"
                            iconName: "palette"
                            titleDisabled: settings.useSystemColor

                            Item {
                                width: parent.width
                                height: grid.height + 32

                                Grid {
                                    id: grid
                                    objectName: "colorGrid"
                                    anchors.centerIn: parent
                                    columns: 8
                                    spacing: 12
                                    enabled: settings.colorGridEnabled
                                    opacity: enabled ? 1 : 0.5

                                    Repeater {
                                        model: settings.swatches
                                        ColorSwatch {
                                            required property var modelData
                                            required property int index
                                            objectName: "swatch" + index
                                            swatchColor: modelData.color
                                            name: modelData.name
                                            selected: index === settings.colorIndex
                                            onClicked: settings.chooseColor(index)
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                ElevatedCard {
                    width: parent.width
                    padding: 0

                    Column {
                        width: parent.width
                        topPadding: 8
                        bottomPadding: 8

                        SettingsSwitchRow {
                            width: parent.width
                            title: "حالت ذخیره داده"
                            subtitle: "یک گزینه ساده برای کاهش مصرف اینترنت هنگام استفاده از داده تلفن همراه."
                            iconName: "data_saver_on"
                            on: settings.dataSaverEnabled
                            onSwitched: on => settings.setDataSaver(on)
                        }
                        CardDivider { }
                        SettingsSwitchRow {
                            width: parent.width
                            objectName: "hardwareDecodingRow"
                            title: "رمزگشایی سخت‌افزاری"
                            subtitle: "ویدیو در صورت پشتیبانی دستگاه با کارت گرافیک رمزگشایی می‌شود تا پردازنده و باتری کمتر مصرف شوند."
                            iconName: "memory"
                            on: settings.hardwareDecoding
                            onSwitched: on => settings.setHardwareDecoding(on)
                        }
                        CardDivider { }
                        SettingsRow {
                            width: parent.width
                            title: "پاک کردن حافظه پنهان"
                            subtitle: "برای رفع مشکلات احتمالی، فایل‌های موقت را پاک کنید."
                            iconName: "cleaning_services"
                            onClicked: screen.askClearCache()
                        }
                        CardDivider { }
                        SettingsRow {
                            width: parent.width
                            title: "بازگردانی به تنظیمات پیش‌فرض"
                            subtitle: "تمام تنظیمات به حالت اولیه و پیش‌فرض برنامه بازگردانده می‌شود."
                            iconName: "restore"
                            onClicked: screen.askRestoreDefaults()
                        }
                    }
                }

                InformationCard {
                    id: information
                    width: parent.width
                }
            }
        }

        FormPane {
            id: second
            objectName: "informationColumn"
            margin: 12
            Layout.fillHeight: true
            Layout.preferredWidth: columns.shared * 2 / 5 + 24

            Column {
                width: parent.width
                spacing: 20

                AboutBlock { }

                Column {
                    width: parent.width
                    spacing: 2

                    Repeater {
                        id: developers
                        model: InformationContent.developers
                        DeveloperCard {
                            required property var modelData
                            required property int index
                            entry: modelData
                            accent: settings.accentColor
                            roundTop: index === 0
                            roundBottom: index === developers.count - 1
                            onLinkRequested: url => settings.openLink(url)
                            onCopyRequested: address => settings.copyAddress(address)
                        }
                    }
                }
            }
        }
    }
}
