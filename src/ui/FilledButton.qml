import QtQuick
import Zorvane

ButtonBase {
    fillColor: Theme.primary
    labelColor: Theme.onPrimary
}
