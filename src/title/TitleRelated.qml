import QtQuick
import Zorvane

// The tab "مشابه": related titles in a grid of 2 to 10 columns, one per 180 of width.
Item {
    id: related

    // One map per title: "title", "posterUrl".
    property var cards: []

    signal opened(int index)

    // Set by the screen from the width: one per 180, from 2 to 10.
    property int columns: 2
    readonly property real cellWidth: Math.max(1, (width - 24 - 12 * (columns - 1)) / columns)

    AppText {
        anchors.centerIn: parent
        visible: related.cards.length === 0
        text: "انیمه مشابهی یافت نشد."
        font: Theme.titleMedium
        color: Theme.onSurfaceVariant
    }

    FocusFlickable {
        id: flick
        anchors.fill: parent
        visible: related.cards.length > 0
        contentHeight: grid.height + 24

        Grid {
            id: grid
            x: 12
            y: 12
            columns: related.columns
            rowSpacing: 12
            columnSpacing: 12

            Repeater {
                model: related.cards
                RelatedCard {
                    id: relatedCard
                    required property var modelData
                    required property int index
                    objectName: "relatedCard" + index
                    width: related.cellWidth
                    height: related.cellWidth / 0.65
                    title: modelData.title
                    posterUrl: modelData.posterUrl
                    onTapped: related.opened(index)
                    onActiveFocusChanged: if (activeFocus) flick.reveal(relatedCard)
                }
            }
        }
    }
}
