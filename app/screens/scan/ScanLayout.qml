import QtQuick
import Tamsel

// A scan page: the top bar with its title and back action, then a
// scrolling column of the body, centred and at most 560 wide.
Rectangle {
    id: layout
    property string title
    property bool hasBack: true
    default property alias content: column.data
    readonly property real columnWidth: column.width
    signal back()

    color: TamselTheme.tms.background
    Accessible.role: Accessible.Pane
    Accessible.name: layout.title

    TamselAppBar {
        id: bar
        objectName: "scanAppBar"
        anchors.left: parent.left
        anchors.right: parent.right
        title: layout.title
        showBack: layout.hasBack
        onBackClicked: layout.back()
    }

    ScrollPage {
        id: scroller
        objectName: "scanScroll"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: column.height + 2 * TamselTheme.metrics.spacingXL

        Column {
            id: column
            x: (scroller.width - width) / 2
            y: TamselTheme.metrics.spacingXL
            width: Math.min(560, scroller.width - 2 * TamselTheme.metrics.spacingL)
            spacing: TamselTheme.metrics.spacingL
        }
    }
}
