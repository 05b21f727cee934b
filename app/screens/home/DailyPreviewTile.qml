import QtQuick
import Tamsel

// Today's daily question, leading to the Daily tab.
Pressable {
    id: tile
    property string questionText: ""
    property bool done: false
    signal tapped()
    // Gold or accent, deepened where it would fade into the tile.
    readonly property color tone: TamselTheme.inkFor(done ? TamselTheme.tms.accent : TamselTheme.tms.highlight,
                                                     TamselTheme.tms.surface)
    readonly property string subtitle: done ? "You answered today’s question."
                                            : questionText.length > 0 ? questionText : "Open today’s question."

    implicitHeight: Math.max(64, body.implicitHeight + 2 * TamselTheme.metrics.spacingM)
    radius: TamselTheme.metrics.radiusTile
    color: tile.down ? TamselTheme.withAlpha(tone, 40) : TamselTheme.tms.surface
    border.width: 1.5
    border.color: tone
    Accessible.name: "Today’s Daily"
    Accessible.description: subtitle
    onActivated: tile.tapped()

    Row {
        id: body
        anchors.verticalCenter: parent.verticalCenter
        x: TamselTheme.metrics.spacingM
        width: parent.width - 2 * TamselTheme.metrics.spacingM
        spacing: TamselTheme.metrics.spacingM
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "calendar_today"
            color: tile.tone
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: body.width - 2 * 24 - 2 * body.spacing
            TamselText {
                width: parent.width
                strong: true
                text: "Today’s Daily"
            }
            TamselText {
                objectName: "home_daily_preview_text"
                width: parent.width
                role: TamselText.Caption
                text: tile.subtitle
                color: TamselTheme.tms.textSecondary
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "arrow_forward"
            color: tile.tone
        }
    }
}
