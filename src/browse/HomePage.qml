import QtQuick
import Zorvane

PlaceholderPage {
    title: "خانه"
    iconName: "home"
}
