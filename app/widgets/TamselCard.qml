import QtQuick
import Tamsel

// A rounded card in the theme's card style; `highlighted` raises it onto the
// card colour (slot 3). Children go in the padded content area.
Item {
    id: card
    default property alias content: body.data
    property bool highlighted: false
    property real padding: 20
    readonly property var th: TamselTheme.theme
    implicitWidth: body.childrenRect.width + 2 * padding
    implicitHeight: body.childrenRect.height + 2 * padding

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
    Item {
        id: body
        anchors.fill: parent
        anchors.margins: card.padding
    }
}
