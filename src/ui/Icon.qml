import QtQuick
import Zorvane

// A Material icon by name; decorative, so screen readers skip it.
Text {
    property string name
    property bool filled: false
    property int size: 24

    text: Icons.glyph(name)
    font.family: filled ? Theme.iconFamily : Theme.outlinedIconFamily
    font.pixelSize: size
    color: Theme.onSurface
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
