import QtQuick
import Tamsel

// A rounded card in the theme's card style; `highlighted` raises it onto the
// card colour (slot 3). Children go in the padded content area.
Item {
    id: card
    default property alias content: body.data
    property bool highlighted: false
    property real padding: TamselTheme.metrics.paddingCard
    // A card given more height than its content holds it in the middle.
    property bool centreContent: false
    implicitWidth: body.implicitWidth + 2 * padding
    implicitHeight: body.implicitHeight + 2 * padding

    Rectangle {
        visible: TamselTheme.cardElevation > 0
        anchors.fill: face
        anchors.topMargin: TamselTheme.metrics.shadowOffsetM
        anchors.bottomMargin: -TamselTheme.metrics.shadowOffsetM
        radius: face.radius
        color: TamselTheme.withAlpha(TamselTheme.tms.shadow, 22)
    }
    Rectangle {
        id: face
        anchors.fill: parent
        radius: TamselTheme.metrics.radiusCard
        color: card.highlighted ? TamselTheme.tms.card : TamselTheme.tms.background
        border.width: TamselTheme.cardBorderWidth
        border.color: TamselTheme.tms.cardBorder
    }
    // A positioner, so the card follows its content's height as text wraps.
    Column {
        id: body
        x: card.padding
        y: card.centreContent ? Math.max(card.padding, (card.height - height) / 2) : card.padding
        width: card.width - 2 * card.padding
        spacing: TamselTheme.metrics.spacingS
    }
}
