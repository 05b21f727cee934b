import QtQuick
import Tamsel

// A category or collection tile that starts a quiz when tapped anywhere.
Pressable {
    id: tile
    property string label
    property string iconName
    property bool compact: false
    signal tapped()

    radius: TamselTheme.metrics.radiusTile
    color: tile.down ? TamselTheme.withAlpha(TamselTheme.tms.accent, 40) : TamselTheme.tms.surface
    border.width: 1
    border.color: TamselTheme.withAlpha(TamselTheme.tms.accent, 50)
    Accessible.name: label
    onActivated: tile.tapped()

    Column {
        anchors.centerIn: parent
        width: parent.width - 2 * (tile.compact ? TamselTheme.metrics.spacingS : TamselTheme.metrics.spacingM)
        spacing: tile.compact ? TamselTheme.metrics.spacingXS : TamselTheme.metrics.spacingS
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: glyph.size + (tile.compact ? 12 : 20)
            height: width
            radius: TamselTheme.metrics.radiusM
            color: TamselTheme.tms.card
            Icon {
                id: glyph
                anchors.centerIn: parent
                name: tile.iconName
                size: tile.compact ? 22 : 32
                color: TamselTheme.tms.accent
            }
        }
        TamselText {
            width: parent.width
            // A compact tile as roomy as a full one reads at the full one's size.
            role: !tile.compact || tile.width >= 320 ? TamselText.Subtitle : TamselText.Label
            text: tile.label
            font.weight: Font.DemiBold
            color: TamselTheme.tms.text
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
