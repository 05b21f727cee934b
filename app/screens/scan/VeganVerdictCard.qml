import QtQuick
import Tamsel

// One verdict: the tinted header with its chips and summary, the "Why"
// list of every finding, and the disclaimer. Shows nothing for an empty one.
Column {
    id: card
    required property VeganVerdictCardState verdict
    property bool whyOpen: false
    readonly property color tint: TamselTheme.tms.slot(card.verdict.slot)
    visible: card.verdict.kind !== ""
    width: parent ? parent.width : 0
    spacing: TamselTheme.metrics.spacingM

    component Pill: Rectangle {
        id: pill
        property string caption
        property color tone
        implicitWidth: pillText.implicitWidth + 2 * TamselTheme.metrics.paddingChipX
        implicitHeight: pillText.implicitHeight + 2 * TamselTheme.metrics.paddingChipY
        radius: height / 2
        color: TamselTheme.withAlpha(pill.tone, 40)
        TamselText {
            id: pillText
            anchors.centerIn: parent
            role: TamselText.Label
            text: pill.caption
            color: TamselTheme.tms.slot(11)
        }
    }

    Rectangle {
        id: panel
        objectName: card.verdict.kind !== "" ? "verdict-" + card.verdict.kind : "verdict-empty"
        width: parent.width
        height: body.implicitHeight + 2 * TamselTheme.metrics.spacingXL
        radius: TamselTheme.metrics.radiusCard
        color: TamselTheme.withAlpha(card.tint, 28)
        border.width: 1
        border.color: card.tint

        Column {
            id: body
            x: TamselTheme.metrics.spacingL
            y: TamselTheme.metrics.spacingXL
            width: parent.width - 2 * TamselTheme.metrics.spacingL
            spacing: TamselTheme.metrics.spacingM

            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: card.verdict.icon
                size: 64
                // Amber on its own tint falls short: moved until it reads there.
                color: TamselTheme.inkFor(card.tint, TamselTheme.over(panel.color, TamselTheme.tms.background))
            }
            TamselText {
                objectName: "verdictTitle"
                width: parent.width
                role: TamselText.Headline
                strong: true
                horizontalAlignment: Text.AlignHCenter
                color: TamselTheme.tms.slot(11)
                text: card.verdict.title
                Accessible.role: Accessible.Heading
            }
            ScanAlert { text: card.verdict.title }
            Item {
                visible: chips.count > 0
                width: parent.width
                height: chipFlow.implicitHeight
                Flow {
                    id: chipFlow
                    x: Math.max(0, (parent.width - chipFlow.childrenRect.width) / 2)
                    width: parent.width
                    spacing: TamselTheme.metrics.spacingS
                    Repeater {
                        id: chips
                        model: card.verdict.chips
                        delegate: Pill {
                            required property string label
                            objectName: "verdictChip"
                            caption: label
                            // qmllint disable unqualified
                            tone: card.tint
                            // qmllint enable unqualified
                            Accessible.role: Accessible.StaticText
                            Accessible.name: label
                        }
                    }
                }
            }
            TamselText {
                objectName: "verdictSummary"
                visible: text !== ""
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: TamselTheme.tms.slot(8)
                text: card.verdict.summary
            }
        }
    }

    Pressable {
        id: why
        objectName: "verdict-why"
        width: parent.width
        height: Math.max(TamselTheme.metrics.touchTarget, whyLabel.implicitHeight)
        radius: TamselTheme.metrics.radiusM
        Accessible.name: "Why"
        Accessible.description: card.whyOpen ? "Expanded" : "Collapsed"
        onActivated: card.whyOpen = !card.whyOpen
        TamselText {
            id: whyLabel
            anchors.left: parent.left
            anchors.leftMargin: TamselTheme.metrics.spacingS
            anchors.verticalCenter: parent.verticalCenter
            role: TamselText.Label
            strong: true
            text: "Why"
            Accessible.ignored: true
        }
        Icon {
            anchors.right: parent.right
            anchors.rightMargin: TamselTheme.metrics.spacingS
            anchors.verticalCenter: parent.verticalCenter
            name: card.whyOpen ? "expand_less" : "expand_more"
        }
    }
    Column {
        objectName: "verdictRows"
        visible: card.whyOpen
        width: parent.width
        spacing: TamselTheme.metrics.spacingS
        Repeater {
            model: card.verdict.rows
            delegate: Item {
                id: row
                required property string name
                required property string statusText
                required property int slot
                objectName: "verdictRow"
                width: parent ? parent.width : 0
                height: Math.max(rowName.implicitHeight, rowStatus.implicitHeight)
                Accessible.role: Accessible.StaticText
                Accessible.name: row.name + ": " + row.statusText
                Rectangle {
                    id: dot
                    x: TamselTheme.metrics.spacingS
                    anchors.verticalCenter: parent.verticalCenter
                    width: 10
                    height: 10
                    radius: width / 2
                    color: TamselTheme.tms.slot(row.slot)
                }
                TamselText {
                    id: rowName
                    anchors.left: dot.right
                    anchors.leftMargin: TamselTheme.metrics.spacingM
                    anchors.right: rowStatus.left
                    anchors.rightMargin: TamselTheme.metrics.spacingM
                    anchors.verticalCenter: parent.verticalCenter
                    elide: Text.ElideRight
                    text: row.name
                    Accessible.ignored: true
                }
                TamselText {
                    id: rowStatus
                    anchors.right: parent.right
                    anchors.rightMargin: TamselTheme.metrics.spacingS
                    anchors.verticalCenter: parent.verticalCenter
                    color: TamselTheme.tms.slot(8)
                    text: row.statusText
                    Accessible.ignored: true
                }
            }
        }
    }
    TamselText {
        objectName: "verdictDisclaimer"
        width: parent.width
        role: TamselText.Caption
        wrapMode: Text.WordWrap
        color: TamselTheme.tms.slot(9)
        text: "Based on listed ingredients. Not an allergy check."
    }
}
