import QtQuick
import Zorvane

ButtonBase {
    fillColor: Theme.secondaryContainer
    labelColor: Theme.onSecondaryContainer
}
