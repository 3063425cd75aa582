import QtQuick
import Zorvane

PlaceholderPage {
    title: "ژانرها"
    iconName: "category"
}
