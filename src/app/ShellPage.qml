import QtQuick

// One page slot of the shell's page view, as large as the view, with right-to-left restored.
Item {
    // The rail index of the page held here.
    property int pageIndex: -1

    visible: ListView.view ? (!ListView.view.settled || ListView.view.shownPage === pageIndex) : false
    width: ListView.view ? ListView.view.width : 0
    height: ListView.view ? ListView.view.height : 0
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
}
