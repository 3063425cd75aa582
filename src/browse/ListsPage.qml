import QtQuick
import Zorvane

PlaceholderPage {
    title: "لیست من"
    iconName: "video_library"
}
