import QtQuick
import Zorvane

ButtonBase {
    horizontalPadding: 12
    fillColor: "transparent"
    labelColor: Theme.primary
}
