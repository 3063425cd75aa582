import QtQuick
import Zorvane

// Every text a user reads: the design system's type and colour, and spoken by screen readers,
// which in Qt 6.4 skip any Text that has no accessible name.
Text {
    // Marks a title, so screen-reader users can jump between a screen's parts.
    property bool heading: false

    font: Theme.bodyMedium
    color: Theme.onSurface

    Accessible.role: heading ? Accessible.Heading : Accessible.StaticText
    Accessible.name: text
}
