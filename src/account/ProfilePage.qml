import QtQuick
import Zorvane

PlaceholderPage {
    title: "حساب کاربری"
    iconName: "person"
}
