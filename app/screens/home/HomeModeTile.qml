import QtQuick
import Tamsel

// A play mode: icon, title, one small line and an optional badge.
Pressable {
    id: tile
    property string iconName
    property string title
    property string subtitle
    property string badge: ""
    property bool highlighted: false
    signal tapped()

    // Grows when the small line wraps, so it is never cut.
    implicitHeight: Math.max(112, body.implicitHeight + 2 * TamselTheme.metrics.spacingM)
    radius: TamselTheme.metrics.radiusTile
    color: tile.down ? TamselTheme.withAlpha(TamselTheme.tms.accent, 40) : TamselTheme.tms.surface
    border.width: 1
    border.color: TamselTheme.withAlpha(TamselTheme.tms.accent, 60)
    Accessible.name: badge.length > 0 ? title + ", " + badge : title
    Accessible.description: subtitle
    onActivated: tile.tapped()

    Column {
        id: body
        anchors.fill: parent
        anchors.margins: TamselTheme.metrics.spacingM
        spacing: TamselTheme.metrics.spacingXS
        Icon {
            name: tile.iconName
            size: 26
            color: TamselTheme.tms.accent
        }
        TamselText {
            width: parent.width - (badgeBox.visible ? badgeBox.width : 0)
            role: TamselText.Subtitle
            strong: true
            text: tile.title
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        TamselText {
            width: parent.width
            role: TamselText.Caption
            text: tile.subtitle
            color: TamselTheme.tms.textSecondary
            wrapMode: Text.WordWrap
        }
    }
    Rectangle {
        id: badgeBox
        visible: tile.badge.length > 0
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: TamselTheme.metrics.spacingS
        width: badgeText.implicitWidth + 12
        height: badgeText.implicitHeight + 4
        radius: TamselTheme.metrics.radiusS
        color: tile.highlighted ? TamselTheme.tms.highlight : TamselTheme.tms.accent
        TamselText {
            id: badgeText
            objectName: tile.objectName + "_badge"
            anchors.centerIn: parent
            role: TamselText.Caption
            strong: true
            text: tile.badge
            // Whichever of the two inks reads better on the badge's fill.
            color: TamselTheme.readableOn(badgeBox.color, TamselTheme.tms.textStrong, TamselTheme.tms.background)
        }
    }
}
