import QtQuick
import Tamsel

// The recent scores, newest first, as rows made by the home screen's state.
Column {
    id: list
    required property ValueListModelBase rows
    spacing: TamselTheme.metrics.spacingS
    Accessible.role: Accessible.List
    Accessible.name: "Recent Scores"

    TamselText {
        visible: list.rows.count === 0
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
            required property string percentText
            required property bool high
            required property string title
            required property string timeAgo
            width: parent ? parent.width : 0
            spacing: TamselTheme.metrics.spacingM
            Accessible.role: Accessible.ListItem
            Accessible.name: row.percentText + ", " + row.title + ", " + row.timeAgo
            // A high score wears the primary button's fill and label, which
            // read on each other in every set; a dark ink walked toward white
            // would end in grey on either fill.
            Rectangle {
                objectName: "scoreBadge"
                width: 44
                height: 44
                radius: width / 2
                color: row.high ? TamselTheme.tms.buttonFill : TamselTheme.tms.dangerDeep
                TamselText {
                    anchors.centerIn: parent
                    text: row.percentText
                    font.pixelSize: TamselTheme.metrics.fontSmall
                    font.bold: true
                    color: row.high ? TamselTheme.tms.buttonText
                                    : TamselTheme.readableOn(TamselTheme.tms.dangerDeep, TamselTheme.tms.background,
                                                             TamselTheme.tms.textStrong)
                }
            }
            TamselText {
                anchors.verticalCenter: parent.verticalCenter
                width: row.width - 44 - ago.width - 2 * row.spacing
                text: row.title
                color: TamselTheme.tms.textEmphasis
                elide: Text.ElideRight
            }
            TamselText {
                id: ago
                anchors.verticalCenter: parent.verticalCenter
                role: TamselText.Caption
                text: row.timeAgo
                color: TamselTheme.tms.textSecondary
            }
        }
    }
}
