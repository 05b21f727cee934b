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
        AwardPicture {
            objectName: "summaryTitleArt"
            width: 22
            height: 22
            art: block.summary.titleArt
            fallbackColor: TamselTheme.tms.accent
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
        id: rankPill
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
            AwardPicture {
                objectName: "summaryRankUpArt"
                width: 28
                height: 28
                animation: "assets/award_badges/title_upgrade.json"
                art: "assets/award_badges/title_upgrade.svg"
                loops: 3
                fallbackIcon: "military_tech"
                fallbackColor: rankText.color
                anchors.verticalCenter: parent.verticalCenter
            }
            TamselText {
                id: rankText
                width: Math.min(implicitWidth, block.width - 76)
                wrapMode: Text.WordWrap
                font.bold: true
                font.pixelSize: block.wide ? TamselTheme.metrics.fontLead : TamselTheme.metrics.fontBody
                // The gold deepened until it reads on its own tint.
                color: TamselTheme.inkFor(TamselTheme.tms.streak, TamselTheme.over(rankPill.color, TamselTheme.tms.background))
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
                required art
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
                required property string art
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
                    AwardPicture {
                        objectName: "summaryMilestoneArt_" + milestonePill.milestoneId
                        width: 22
                        height: 22
                        art: milestonePill.art
                        fallbackIcon: "star"
                        fallbackColor: TamselTheme.inkFor(TamselTheme.tms.streak, TamselTheme.over(milestonePill.color, TamselTheme.tms.background))
                        anchors.verticalCenter: parent.verticalCenter
                    }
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
