import QtQuick
import Tamsel

// The raised surface of a bottom sheet: card colour, rounded top, a grab handle.
Rectangle {
    id: sheet
    default property alias content: body.data
    property real padding: 24
    implicitHeight: body.implicitHeight + padding + 28
    color: TamselTheme.tms.card
    radius: 24

    // Square off the lower corners.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: parent.radius
        color: parent.color
    }
    Rectangle {
        width: 40
        height: 4
        radius: 2
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 10
        color: TamselTheme.withAlpha(TamselTheme.tms.textTertiary, 110)
    }
    Column {
        id: body
        x: sheet.padding
        y: 28
        width: sheet.width - 2 * sheet.padding
        spacing: 8
    }
}
