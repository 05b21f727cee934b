import QtQuick
import Tamsel

// A rounded card in the theme's card style; `highlighted` raises it onto the
// card colour (slot 3). Children go in the padded content area.
Item {
    id: card
    default property alias content: body.data
    property bool highlighted: false
    property real padding: TamselTheme.metrics.paddingCard
    readonly property var th: TamselTheme.theme
    implicitWidth: body.implicitWidth + 2 * padding
    implicitHeight: body.implicitHeight + 2 * padding

    Rectangle {
        visible: card.th.cardElevation > 0
        anchors.fill: face
        anchors.topMargin: 3
        anchors.bottomMargin: -3
        radius: face.radius
        color: TamselTheme.withAlpha("#000000", 22)
    }
    Rectangle {
        id: face
        anchors.fill: parent
        radius: card.th.cardRadius
        color: card.highlighted ? TamselTheme.tms.card : card.th.cardColor
        border.width: card.th.cardBorderWidth
        border.color: card.th.cardBorder
    }
    // A positioner, so the card follows its content's height as text wraps.
    Column {
        id: body
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        spacing: TamselTheme.metrics.spacingS
    }
}
