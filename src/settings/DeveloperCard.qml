import QtQuick
import Qt5Compat.GraphicalEffects
import Zorvane

// One developer: role, handle, link chips and the donation addresses. Written left to right, as
// its Latin names and addresses are. Cards stack into one block: only the block's outer corners
// are rounded.
Item {
    id: card

    // { handle, role, chatUrl, codeUrl, websiteUrl, trc20Address, erc20Address }
    property var entry: null
    property color accent: Theme.primary
    property bool roundTop: true
    property bool roundBottom: true

    signal linkRequested(string url)
    signal copyRequested(string address)

    readonly property var details: entry ? entry : ({})
    readonly property string handle: details.handle || ""

    width: parent ? parent.width : 360
    implicitHeight: content.height + 24

    RectangularGlow {
        anchors.fill: surface
        anchors.topMargin: 3
        anchors.bottomMargin: -3
        glowRadius: 6
        spread: 0.1
        cornerRadius: 12 + glowRadius
        color: Qt.rgba(Theme.shadow.r, Theme.shadow.g, Theme.shadow.b, Theme.dark ? 0.5 : 0.18)
    }
    Item {
        id: surface
        anchors.fill: parent
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Theme.surfaceContainerLow
        }
        Rectangle {
            visible: !card.roundTop
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 12
            color: Theme.surfaceContainerLow
        }
        Rectangle {
            visible: !card.roundBottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 12
            color: Theme.surfaceContainerLow
        }
    }

    Column {
        id: content
        x: 12
        y: 12
        width: card.width - 24
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true

        AppText {
            visible: text !== ""
            text: card.details.role || ""
            font: Theme.bodyMedium
            color: Theme.onSurfaceVariant
        }
        AppText {
            visible: text !== ""
            text: card.handle
            font.family: Theme.bodyFamily
            font.pixelSize: Theme.titleMedium.pixelSize
            font.weight: Font.Bold
            heading: true
        }
        Item { width: 1; height: 8 }
        // Centred, and wrapped onto a second line when the column is narrow.
        Flow {
            id: chips
            readonly property real naturalWidth: {
                let total = 0
                let shown = 0
                for (const chip of [telegram, github, website]) {
                    if (chip.url !== "") {
                        total += chip.implicitWidth
                        ++shown
                    }
                }
                return total + spacing * Math.max(0, shown - 1)
            }
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, naturalWidth)
            spacing: 8

            LinkChip {
                id: telegram
                objectName: "telegramChip"
                url: card.details.chatUrl || ""
                text: "Telegram"
                iconName: "telegram"
                owner: card.handle
                accent: card.accent
                onClicked: card.linkRequested(url)
            }
            LinkChip {
                id: github
                url: card.details.codeUrl || ""
                text: "GitHub"
                iconName: "code"
                owner: card.handle
                accent: card.accent
                onClicked: card.linkRequested(url)
            }
            LinkChip {
                id: website
                url: card.details.websiteUrl || ""
                text: "Website"
                iconName: "language"
                owner: card.handle
                accent: card.accent
                onClicked: card.linkRequested(url)
            }
        }
        Item { width: 1; height: 16 }
        Rectangle {
            width: parent.width
            height: donation.height + 24
            radius: 8
            color: "transparent"
            border.width: 1
            border.color: Theme.outline

            Column {
                id: donation
                x: 12
                y: 12
                width: parent.width - 24

                AppText {
                    text: "حمایت مالی"
                    font.family: Theme.bodyFamily
                    font.pixelSize: Theme.titleMedium.pixelSize
                    font.weight: Font.Bold
                    heading: true
                }
                Item { width: 1; height: 8 }
                AddressRow {
                    width: parent.width
                    visible: address !== ""
                    network: "TRX & USDT (TRC20)"
                    address: card.details.trc20Address || ""
                    owner: card.handle
                    onCopyRequested: address => card.copyRequested(address)
                }
                Item { width: 1; height: 4 }
                AddressRow {
                    width: parent.width
                    visible: address !== ""
                    network: "USDT (ERC20)"
                    address: card.details.erc20Address || ""
                    owner: card.handle
                    onCopyRequested: address => card.copyRequested(address)
                }
                Item { width: 1; height: 12 }
                AppText {
                    width: parent.width
                    text: "اگر از برنامه خوشتون اومده از ما حمایت کنید"
                    font: Theme.bodySmall
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
