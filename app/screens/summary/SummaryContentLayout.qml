import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// The summary's centred column in a scroll view: inset 40 from the sides
// when wide and 24 otherwise, 12 from the top and bottom, and no wider than
// a reading column.
ScrollPage {
    id: layout
    objectName: "summary-scroll-view"
    property bool wide: false
    default property alias content: column.data
    readonly property real columnWidth: Math.min(width - 2 * (wide ? 40 : 24), TamselTheme.metrics.readingWidth)

    contentWidth: width
    contentHeight: Math.max(height, column.implicitHeight + 24)
    ScrollBar.vertical: ScrollBar {}

    Column {
        id: column
        x: (layout.width - width) / 2
        width: layout.columnWidth
        y: Math.max(12, (layout.height - implicitHeight) / 2)
        spacing: TamselTheme.metrics.spacingL
    }
}
