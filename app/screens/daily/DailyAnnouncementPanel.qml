pragma ComponentBehavior: Bound
import QtQuick
import Tamsel

// "Read today’s announcement": a row that opens to the edition's whole
// announcement, its blocks and its sources.
Column {
    id: panel
    required property DailyLearningCardState cardState
    property bool expanded: false
    spacing: TamselTheme.metrics.spacingS

    component Line: TamselText {
        width: parent ? parent.width : 0
        wrapMode: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Pressable {
        objectName: "dailyAnnouncementToggle"
        width: parent.width
        implicitHeight: heading.implicitHeight + 2 * TamselTheme.metrics.spacingS
        radius: TamselTheme.metrics.radiusCard
        color: "transparent"
        Accessible.name: "Read today’s announcement"
        // Qt 6.4 reports no expanded state.
        Accessible.description: panel.cardState.texts.announcementTitle
                                + (panel.expanded ? ". Open" : ". Closed")
        onActivated: panel.expanded = !panel.expanded
        Row {
            id: heading
            x: TamselTheme.metrics.spacingS
            y: TamselTheme.metrics.spacingS
            width: parent.width - 2 * x
            spacing: TamselTheme.metrics.spacingS
            Column {
                width: heading.width - chevron.width - heading.spacing
                TamselText {
                    width: parent.width
                    role: TamselText.Subtitle
                    wrapMode: Text.WordWrap
                    text: "Read today’s announcement"
                    Accessible.ignored: true
                }
                TamselText {
                    width: parent.width
                    role: TamselText.Caption
                    color: TamselTheme.tms.textSecondary
                    wrapMode: Text.WordWrap
                    text: panel.cardState.texts.announcementTitle
                    Accessible.ignored: true
                }
            }
            Icon {
                id: chevron
                name: panel.expanded ? "expand_less" : "expand_more"
            }
        }
    }

    Column {
        objectName: "dailyAnnouncementBody"
        visible: panel.expanded
        width: parent.width
        spacing: TamselTheme.metrics.spacingS
        Line { role: TamselText.Caption; color: TamselTheme.tms.textSecondary; text: panel.cardState.texts.revisionLine }
        Line {
            visible: panel.cardState.texts.updated
            text: "This is the original announcement. Read the corrected fact above; the original practice is unavailable."
        }
        Line { text: panel.cardState.texts.announcementSummary }
        Line { role: TamselText.Caption; color: TamselTheme.tms.textSecondary; text: panel.cardState.texts.attributionLine }
        Repeater {
            model: panel.cardState.texts.blocks
            delegate: Column {
                id: block
                required property string label
                required property string text
                required property string sourcesLine
                width: parent ? parent.width : 0
                spacing: TamselTheme.metrics.spacingXS
                Line { role: TamselText.Label; text: block.label }
                Line { text: block.text }
                Line {
                    visible: block.sourcesLine.length > 0
                    role: TamselText.Caption
                    color: TamselTheme.tms.textSecondary
                    text: block.sourcesLine
                }
            }
        }
        Line { role: TamselText.Caption; color: TamselTheme.tms.textSecondary; text: panel.cardState.texts.reviewedLine }
        Repeater {
            model: panel.cardState.texts.announcementSources
            delegate: TamselButton {
                required property int index
                required property string label
                required property string url
                objectName: "dailyAnnouncementSource_" + index
                variant: TamselButton.Text
                width: Math.min(implicitWidth, parent ? parent.width : implicitWidth)
                text: label
                onClicked: panel.cardState.openSource(url)
            }
        }
    }
}
