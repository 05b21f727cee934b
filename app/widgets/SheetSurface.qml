import QtQuick
import Tamsel

// The raised surface of a bottom sheet: card colour, rounded top, a grab handle.
Rectangle {
    id: sheet
    default property alias content: body.data
    property real padding: TamselTheme.metrics.paddingSheet
    // Room above the content for the grab handle.
    readonly property real handleSpace: 28
    implicitHeight: body.implicitHeight + padding + handleSpace
    color: TamselTheme.tms.card
    radius: TamselTheme.metrics.radiusXL

    // Square off the lower corners.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: sheet.radius
        color: sheet.color
    }
    Rectangle {
        width: 40
        height: 4
        radius: height / 2
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: TamselTheme.metrics.sheetHandleMargin
        color: TamselTheme.withAlpha(TamselTheme.tms.textTertiary, 110)
    }
    Column {
        id: body
        x: sheet.padding
        y: sheet.handleSpace
        width: sheet.width - 2 * sheet.padding
        spacing: TamselTheme.metrics.spacingS
    }
}
