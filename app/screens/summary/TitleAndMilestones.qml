import QtQuick
import Tamsel

// The player's title and what this round unlocked: a new rank, badges and
// milestones. The news comes from the page's state, which took it once.
Column {
    id: block
    required property SummaryScreenState summary
    property bool wide: false
    spacing: TamselTheme.metrics.spacingM

    Row {
        objectName: "summaryTitleRow"
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: TamselTheme.metrics.spacingS
        Icon {
            name: "workspace_premium"
            size: 22
            color: TamselTheme.tms.accent
            anchors.verticalCenter: parent.verticalCenter
        }
        TamselText {
            objectName: "summaryTitle"
            role: TamselText.Subtitle
            strong: true
            color: TamselTheme.tms.accent
            text: block.summary.title
            horizontalAlignment: Text.AlignHCenter
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Rectangle {
        objectName: "summaryRankUp"
        visible: block.summary.rankUp
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(rankRow.implicitWidth + 32, block.width)
        height: rankRow.implicitHeight + 16
        radius: height / 2
        color: TamselTheme.withAlpha(TamselTheme.tms.streak, 40)
        border.color: TamselTheme.withAlpha(TamselTheme.tms.streak, 120)
        Accessible.role: Accessible.StaticText
        Accessible.name: rankText.text
        Row {
            id: rankRow
            anchors.centerIn: parent
            spacing: TamselTheme.metrics.spacingS
            Icon { name: "military_tech"; size: 28; color: TamselTheme.tms.streak; anchors.verticalCenter: parent.verticalCenter }
            TamselText {
                id: rankText
                width: Math.min(implicitWidth, block.width - 76)
                wrapMode: Text.WordWrap
                font.bold: true
                font.pixelSize: block.wide ? TamselTheme.metrics.fontLead : TamselTheme.metrics.fontBody
                color: TamselTheme.tms.streak
                text: "NEW RANK! " + block.summary.previousTitle + " → " + block.summary.title
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    Column {
        objectName: "summaryBadges"
        visible: block.summary.badges.count > 0
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: TamselTheme.metrics.spacingS
        Repeater {
            model: block.summary.badges
            delegate: BadgeUnlockCelebration {
                required badgeName
            }
        }
    }

    Column {
        objectName: "summaryMilestones"
        visible: block.summary.milestones.count > 0
        width: block.width
        spacing: TamselTheme.metrics.spacingS
        Repeater {
            model: block.summary.milestones
            delegate: Rectangle {
                id: milestonePill
                required property string milestoneId
                required property string name
                required property string description
                objectName: "summaryMilestone_" + milestoneId
                width: Math.min(milestoneRow.implicitWidth + 32, parent ? parent.width : 0)
                x: ((parent ? parent.width : 0) - width) / 2
                height: milestoneRow.implicitHeight + 16
                radius: TamselTheme.metrics.radiusM
                color: TamselTheme.withAlpha(TamselTheme.tms.streak, 30)
                border.color: TamselTheme.withAlpha(TamselTheme.tms.streak, 110)
                Accessible.role: Accessible.StaticText
                Accessible.name: milestoneText.text
                Row {
                    id: milestoneRow
                    anchors.centerIn: parent
                    spacing: TamselTheme.metrics.spacingS
                    Icon { name: "star"; size: 22; color: TamselTheme.tms.streak; anchors.verticalCenter: parent.verticalCenter }
                    TamselText {
                        id: milestoneText
                        width: Math.min(implicitWidth, (milestonePill.parent ? milestonePill.parent.width : 0) - 94)
                        wrapMode: Text.WordWrap
                        font.bold: true
                        font.pixelSize: TamselTheme.wide ? TamselTheme.metrics.fontBodyPlus : TamselTheme.metrics.fontCaption
                        text: milestonePill.name + " — " + milestonePill.description
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }
    }
}
