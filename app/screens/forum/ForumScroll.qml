import QtQuick
import Tamsel

// A forum page's scrolling body: a column at most 800 pixels wide, centred
// at the top, with 20 pixels of margin on every side.
ScrollPage {
    id: scroll
    default property alias content: column.data
    anchors.fill: parent
    contentWidth: width
    contentHeight: column.height + 40

    Column {
        id: column
        width: Math.min(scroll.width - 40, 800)
        x: (scroll.width - width) / 2
        y: 20
        spacing: TamselTheme.metrics.spacingM
    }
}
