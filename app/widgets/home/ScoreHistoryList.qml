import QtQuick
import Tamsel

// The recent scores, newest first, as rows made by the home screen's state.
Column {
    id: list
    property var rows: []
    spacing: TamselTheme.metrics.spacingS
    Accessible.role: Accessible.List
    Accessible.name: "Recent Scores"

    TamselText {
        visible: list.rows.length === 0
        width: list.width
        topPadding: TamselTheme.metrics.spacingM
        bottomPadding: TamselTheme.metrics.spacingM
        horizontalAlignment: Text.AlignHCenter
        text: "No scores yet. Play a round!"
        color: TamselTheme.tms.textSecondary
    }
    Repeater {
        model: list.rows
        delegate: Row {
            id: row
            required property var modelData
            width: parent ? parent.width : 0
            spacing: TamselTheme.metrics.spacingM
            Accessible.role: Accessible.ListItem
            Accessible.name: row.modelData.percentText + ", " + row.modelData.title + ", " + row.modelData.timeAgo
            Rectangle {
                width: 44
                height: 44
                radius: 22
                color: row.modelData.high ? TamselTheme.tms.primary : TamselTheme.tms.dangerDeep
                TamselText {
                    anchors.centerIn: parent
                    text: row.modelData.percentText
                    font.pixelSize: 12
                    font.bold: true
                    color: TamselTheme.inkFor(TamselTheme.tms.text, parent.color)
                }
            }
            TamselText {
                anchors.verticalCenter: parent.verticalCenter
                width: row.width - 44 - ago.width - 2 * row.spacing
                text: row.modelData.title
                color: TamselTheme.tms.textEmphasis
                elide: Text.ElideRight
            }
            TamselText {
                id: ago
                anchors.verticalCenter: parent.verticalCenter
                role: TamselText.Caption
                text: row.modelData.timeAgo
                color: TamselTheme.tms.textSecondary
            }
        }
    }
}
