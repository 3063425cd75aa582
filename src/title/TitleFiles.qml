import QtQuick
import Zorvane

// The tab "دانلودها": one collapsible card per group of files, seasons inside it collapsible in
// turn, and a row per file. Everything starts collapsed.
Item {
    id: files

    // The groups' headers as the title screen's model gives them.
    property var groups: []
    // Where each open section reads its files and their watched marks.
    property TitleScreenModel screenModel: null

    signal pressed(string label, string url)

    Column {
        anchors.centerIn: parent
        width: parent.width - 32
        spacing: 20
        visible: files.groups.length === 0

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "link_off"
            filled: true
            size: 60
            color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.6)
        }
        AppText {
            width: parent.width
            text: "لینکی برای دانلود یافت نشد."
            font: Theme.titleMedium
            color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.8)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }

    FocusFlickable {
        id: flick
        anchors.fill: parent
        visible: files.groups.length > 0
        contentHeight: list.height + 24

        Column {
            id: list
            x: 12
            y: 12
            width: flick.width - 24
            spacing: 12

            Repeater {
                model: files.groups
                Rectangle {
                    id: groupCard
                    required property var modelData
                    required property int index
                    width: list.width
                    height: groupSection.height + 16
                    radius: 8
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.outlineVariant

                    FileSection {
                        id: groupSection
                        objectName: "fileGroup" + groupCard.index
                        x: 8
                        y: 8
                        width: parent.width - 16
                        title: groupCard.modelData.title
                        titleFont: Theme.titleEmphasized
                        onHeaderFocused: item => flick.reveal(item)

                        content: Column {
                            width: groupSection.width
                            Repeater {
                                model: groupCard.modelData.seasons
                                FileSection {
                                    id: seasonSection
                                    required property var modelData
                                    required property int index
                                    objectName: "fileSeason" + index
                                    width: groupSection.width
                                    title: modelData.name
                                    titleFont: Theme.titleSmall
                                    onHeaderFocused: item => flick.reveal(item)

                                    content: Column {
                                        width: seasonSection.width
                                        Repeater {
                                            // Made with the open season, gone when it closes.
                                            model: TitleFileList {
                                                objectName: "seasonFiles"
                                                source: files.screenModel
                                                group: groupCard.index
                                                season: seasonSection.index
                                            }
                                            FileTile {
                                                id: episodeTile
                                                required property var model
                                                width: seasonSection.width
                                                label: model.label
                                                iconName: model.icon
                                                watched: model.watched
                                                watchedShare: model.watchedShare
                                                onClicked: files.pressed(model.pressLabel, model.url)
                                                onActiveFocusChanged: if (activeFocus) flick.reveal(episodeTile)
                                            }
                                        }
                                    }
                                }
                            }
                            Repeater {
                                model: TitleFileList {
                                    objectName: "groupLinks"
                                    source: files.screenModel
                                    group: groupCard.index
                                    season: -1
                                }
                                FileTile {
                                    id: linkTile
                                    required property var model
                                    width: groupSection.width
                                    label: model.label
                                    iconName: model.icon
                                    watched: model.watched
                                    watchedShare: model.watchedShare
                                    onClicked: files.pressed(model.pressLabel, model.url)
                                    onActiveFocusChanged: if (activeFocus) flick.reveal(linkTile)
                                }
                            }
                            AppText {
                                width: groupSection.width
                                visible: groupCard.modelData.seasons.length === 0 && groupCard.modelData.linkCount === 0
                                topPadding: 24
                                bottomPadding: 24
                                text: "لینکی برای دانلود یافت نشد."
                                color: Theme.onSurfaceVariant
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                }
            }
        }
    }
}
