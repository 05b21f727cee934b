import QtQuick
import Tamsel

// A fact page of a release without stories: title, claim and a chevron.
Pressable {
    id: tile
    required property string factId
    required property int revision
    required property string title
    required property string claim
    signal tapped(string factId, int revision)

    objectName: "factCard_" + factId
    implicitHeight: factText.implicitHeight + 2 * TamselTheme.metrics.spacingL
    radius: TamselTheme.metrics.radiusM
    color: tile.down ? TamselTheme.withAlpha(TamselTheme.tms.accent, 40)
                     : tile.hovered ? TamselTheme.tms.card : TamselTheme.tms.surface
    border.width: 1
    border.color: TamselTheme.tms.cardBorder
    Accessible.name: title
    Accessible.description: claim
    onActivated: tile.tapped(tile.factId, tile.revision)

    Column {
        id: factText
        x: TamselTheme.metrics.spacingL
        y: TamselTheme.metrics.spacingL
        width: tile.width - 2 * TamselTheme.metrics.spacingL - chevron.width - TamselTheme.metrics.spacingS
        spacing: TamselTheme.metrics.spacingS
        TamselText {
            width: parent.width
            role: TamselText.Subtitle
            wrapMode: Text.WordWrap
            text: tile.title
        }
        TamselText {
            width: parent.width
            wrapMode: Text.WordWrap
            color: TamselTheme.tms.textSecondary
            text: tile.claim
        }
    }
    Icon {
        id: chevron
        name: "chevron_right"
        color: TamselTheme.tms.textSecondary
        anchors.right: parent.right
        anchors.rightMargin: TamselTheme.metrics.spacingL
        anchors.verticalCenter: parent.verticalCenter
    }
}
