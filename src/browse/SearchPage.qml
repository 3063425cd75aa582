import QtQuick
import Zorvane

PlaceholderPage {
    title: "جستجو"
    iconName: "search"
}
