import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// The Daily tab from 720 wide: a 240-wide sidebar beside the scrolling
// column of the day's cards.
Item {
    id: layout
    objectName: "daily_desktop_layout"
    property alias sidebar: sidebarBox.data
    property alias content: contentColumn.data
    readonly property real contentWidth: contentColumn.width

    Item {
        id: sidebarBox
        objectName: "dailySidebar"
        width: 240
        height: parent.height
    }
    ScrollPage {
        id: scroll
        objectName: "daily_desktop_challenge_scroll"
        // The day's cards keep the size they have in the narrow column: the
        // 1.3 by which the app enlarges text on wide windows is undone here
        // (the sidebar keeps it).
        TextScale.divisor: 1.3
        anchors.left: sidebarBox.right
        anchors.right: parent.right
        height: parent.height
        contentWidth: width
        contentHeight: contentColumn.implicitHeight + 2 * TamselTheme.metrics.spacingL
        ScrollBar.vertical: ScrollBar {}
        Column {
            id: contentColumn
            width: Math.min(scroll.width - 2 * TamselTheme.metrics.spacingL, 880)
            x: Math.max(TamselTheme.metrics.spacingL, (scroll.width - width) / 2)
            y: TamselTheme.metrics.spacingL
            spacing: TamselTheme.metrics.spacingM
        }
    }
}
