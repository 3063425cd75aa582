import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: window
    title: "Zorvane"
    width: 1280
    height: 800
    visible: true
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
}
