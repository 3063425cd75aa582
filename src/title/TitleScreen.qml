import QtQuick
import QtQuick.Controls.Basic as T
import Zorvane

// One title, opened from any screen that shows titles: the loading placeholder, the error with
// its retry, or the poster and information on the left and the tabs "دانلودها" and "مشابه" on the
// right.
FocusScope {
    id: screen

    property real animeId: 0
    property string animeTitle: ""
    readonly property alias model: titleModel
    property int selectedTab: 0

    readonly property bool showsError: !titleModel.loading && titleModel.errorText !== ""
    readonly property bool showsContent: !titleModel.loading && titleModel.errorText === "" && titleModel.hasDetail

    // How the file at `url` is used: played here or downloaded.
    function askMethod(url, playable) {
        const buttons = []
        if (playable)
            buttons.push({ "text": "پخش آنلاین", "value": "play" })
        buttons.push({ "text": "دانلود", "value": "download" })
        Dialogs.confirm(screen, "انتخاب روش", "لطفا روش مورد نظر خود را برای این فایل انتخاب کنید.", buttons, true,
                        function(value) {
                            if (value === "play")
                                titleModel.playOnline(url)
                            else if (value === "download")
                                titleModel.download(url)
                        })
    }

    TitleScreenModel {
        id: titleModel
        animeId: screen.animeId
        animeTitle: screen.animeTitle
        onMessage: text => SnackBars.show(text, screen)
        onMethodAsked: (url, playable) => screen.askMethod(url, playable)
    }

    // Back from the player: the files it played show what it remembers of them.
    T.StackView.onActivated: titleModel.refreshMarks()

    Rectangle {
        anchors.fill: parent
        color: Theme.surface
    }

    TitleBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: titleModel.loading ? "" : screen.showsError ? "خطا" : titleModel.barTitle
        showBack: true
        z: 1

        ShimmerPlaceholder {
            anchors.centerIn: parent
            width: 200
            height: 28
            visible: titleModel.loading
            SheenShape { anchors.fill: parent; radius: 4 }
        }
    }

    TitleLoadingPlaceholder {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: titleModel.loading
    }

    Column {
        id: errorView
        objectName: "titleError"
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 20
        visible: screen.showsError

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "error_outline"
            filled: true
            size: 60
            color: Theme.error
        }
        AppText {
            width: parent.width
            text: titleModel.errorText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        FilledButton {
            anchors.horizontalCenter: parent.horizontalCenter
            iconName: "refresh"
            text: "تلاش مجدد"
            onClicked: titleModel.reload()
        }
    }

    Item {
        id: content
        objectName: "titleContent"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: screen.showsContent

        // Sides are physical here: the information on the left, the tabs on the right.
        readonly property real leftWidth: Math.floor((width - 1) * 2 / 5)

        FocusFlickable {
            id: infoFlick
            x: 0
            width: content.leftWidth
            height: parent.height
            contentHeight: info.height + 32

            TitleInformation {
                id: info
                x: 16
                y: 16
                width: infoFlick.width - 32
                posterUrl: titleModel.posterUrl
                name: titleModel.name
                yearText: titleModel.yearText
                airStatus: titleModel.airStatus
                ratingText: titleModel.ratingText
                story: titleModel.story
                genres: titleModel.genres
                heartShown: titleModel.heartShown
                inWatchlist: titleModel.inWatchlist
                heartBusy: titleModel.watchlistBusy
                onHeartClicked: titleModel.toggleWatchlist()
                onGenreClicked: index => titleModel.openGenre(index)
                onFocusedItem: item => infoFlick.reveal(item)
            }
        }

        Rectangle {
            x: content.leftWidth
            width: 1
            height: parent.height
            color: Theme.outlineVariant
        }

        Item {
            id: tabsPane
            x: content.leftWidth + 1
            width: content.width - x
            height: parent.height

            TabStrip {
                id: tabBar
                objectName: "titleTabs"
                width: parent.width
                height: 48
                fitted: true
                tabs: ["دانلودها", "مشابه"]
                currentIndex: screen.selectedTab
                onChosen: index => screen.selectedTab = index
            }

            TitleFiles {
                id: filesView
                anchors.top: tabBar.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                visible: screen.selectedTab === 0
                groups: titleModel.fileGroups
                screenModel: titleModel
                onPressed: (label, url) => titleModel.pressFile(label, url)
            }
            TitleRelated {
                id: relatedView
                anchors.top: tabBar.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                visible: screen.selectedTab === 1
                cards: titleModel.related
                columns: titleModel.relatedColumns(width)
                onOpened: index => titleModel.openRelated(index)
            }
        }
    }

    Column {
        anchors.centerIn: parent
        visible: !titleModel.loading && titleModel.errorText === "" && !titleModel.hasDetail
        AppText {
            text: "اطلاعاتی برای نمایش وجود ندارد."
            font: Theme.titleMedium
            color: Theme.onSurfaceVariant
        }
    }
}
