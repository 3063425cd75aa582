import QtQuick
import Zorvane

// The frequently asked questions, collapsed until opened, and the ways to the terms of use and
// the privacy policy.
ElevatedCard {
    id: card

    property alias faqExpanded: faq.expanded

    padding: 0

    Column {
        width: parent.width
        topPadding: 8
        bottomPadding: 8

        SettingsExpandableRow {
            id: faq
            objectName: "faqRow"
            width: parent.width
            title: "سوالات متداول (FAQ)"
            iconName: "help_outline"

            Column {
                width: parent.width
                leftPadding: 16
                rightPadding: 16
                topPadding: 8
                bottomPadding: 8

                Repeater {
                    model: InformationContent.faq

                    Column {
                        id: item
                        required property var modelData
                        required property int index
                        width: parent.width - 32

                        CardDivider { visible: item.index > 0 }
                        Column {
                            width: item.width
                            topPadding: 8
                            bottomPadding: 8
                            spacing: 4
                            AppText {
                                width: parent.width
                                text: item.modelData.question
                                font.family: Theme.bodyFamily
                                font.pixelSize: Theme.titleSmall.pixelSize
                                font.weight: Font.Bold
                                horizontalAlignment: Text.AlignLeft
                                wrapMode: Text.Wrap
                                heading: true
                            }
                            AppText {
                                width: parent.width
                                text: item.modelData.answer
                                font: Theme.bodyMedium
                                color: Theme.onSurfaceVariant
                                horizontalAlignment: Text.AlignLeft
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                }
            }
        }
        CardDivider { }
        SettingsRow {
            width: parent.width
            title: "قوانین و مقررات"
            iconName: "gavel"
            onClicked: InformationContent.openPage(title, InformationContent.termsText)
            Icon { name: "chevron_left"; color: Theme.onSurfaceVariant }
        }
        CardDivider { }
        SettingsRow {
            width: parent.width
            title: "سیاست حریم خصوصی"
            iconName: "privacy_tip"
            onClicked: InformationContent.openPage(title, InformationContent.privacyText)
            Icon { name: "chevron_left"; color: Theme.onSurfaceVariant }
        }
    }
}
