import QtQuick

// One page slot of the shell's page view, as large as the view, with right-to-left restored.
Item {
    width: ListView.view ? ListView.view.width : 0
    height: ListView.view ? ListView.view.height : 0
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
}
