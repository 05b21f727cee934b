import QtQuick
import Tamsel

// The play streak, the current title and the held streak freezes, from the
// statistics provider. Nothing, and no space, until the provider has loaded.
Item {
    id: banner
    property bool compact: false
    required property StatsProvider stats
    StreakBannerState { id: bannerState; stats: banner.stats }
    readonly property bool loaded: bannerState.loaded
    readonly property int streak: bannerState.streak
    readonly property int freezes: bannerState.freezes
    readonly property string title: bannerState.title
    readonly property string streakText: bannerState.streakText
    readonly property bool wideWindow: (Window.window ? Window.window.width : 0) > 600
    readonly property real margin: compact ? 0 : TamselTheme.metrics.spacingL

    visible: loaded
    implicitWidth: loaded ? card.implicitWidth + 2 * margin : 0
    implicitHeight: loaded ? card.height + (compact ? 0 : 16) : 0
    Accessible.role: Accessible.StaticText
    Accessible.name: streakText + ", " + title + (freezes > 0 ? ", " + freezes + " streak freezes" : "")

    Rectangle {
        id: card
        objectName: "streakBannerCard"
        x: banner.margin
        y: banner.compact ? 0 : 8
        width: banner.width - 2 * banner.margin
        height: (banner.compact ? compactColumn.implicitHeight : normalRow.implicitHeight) + 24
        radius: TamselTheme.metrics.radiusTile
        color: TamselTheme.tms.background
        border.color: TamselTheme.withAlpha(TamselTheme.tms.accentSoft, 80)

        Column {
            id: compactColumn
            visible: banner.compact
            x: 12; y: 12
            width: card.width - 24
            spacing: TamselTheme.metrics.spacingM
            Row {
                width: parent.width
                spacing: TamselTheme.metrics.spacingS
                AwardPicture {
                    width: 26
                    height: width
                    animation: banner.streak >= 1 ? "assets/award_badges/streak_fire.json" : ""
                    art: "assets/award_badges/streak_fire.svg"
                    loops: 3
                    tint: banner.streak >= 1 ? TamselTheme.withAlpha(TamselTheme.tms.text, 0)
                                             : TamselTheme.withAlpha(TamselTheme.tms.textSecondary, 100)
                    fallbackIcon: "local_fire_department"
                    fallbackColor: banner.streak >= 1 ? TamselTheme.inkFor(TamselTheme.tms.streak, TamselTheme.tms.card)
                                                       : TamselTheme.readableTint(TamselTheme.withAlpha(TamselTheme.tms.textSecondary, 100), TamselTheme.tms.card)
                }
                TamselText {
                    objectName: "streakBannerText"
                    width: parent.width - 26 - 8 - (freezeCompact.visible ? freezeCompact.width + 8 : 0)
                    font.pixelSize: TamselTheme.metrics.fontBodyPlus
                    font.bold: true
                    elide: Text.ElideRight
                    color: banner.streak >= 1 ? TamselTheme.inkFor(TamselTheme.tms.streak, TamselTheme.tms.card) : TamselTheme.tms.textSecondary
                    text: banner.streakText
                    anchors.verticalCenter: parent.verticalCenter
                }
                Row {
                    id: freezeCompact
                    visible: banner.freezes > 0
                    spacing: TamselTheme.metrics.spacingXS
                    anchors.verticalCenter: parent.verticalCenter
                    AwardPicture { width: 18; height: 18; art: "assets/award_badges/streak_freeze.svg"; fallbackIcon: "ac_unit"; fallbackColor: TamselTheme.inkFor(TamselTheme.tms.infoText, TamselTheme.tms.card) }
                    TamselText { font.pixelSize: TamselTheme.metrics.fontBody; font.weight: Font.DemiBold; color: TamselTheme.inkFor(TamselTheme.tms.infoText, TamselTheme.tms.card); text: banner.freezes }
                }
            }
            TamselText {
                objectName: "streakBannerTitleCompact"
                width: parent.width
                font.pixelSize: TamselTheme.metrics.fontLead
                font.bold: true
                maximumLineCount: 2
                wrapMode: Text.WordWrap
                elide: Text.ElideRight
                color: TamselTheme.tms.accent
                text: banner.title
            }
        }

        Row {
            id: normalRow
            visible: !banner.compact
            x: 12; y: 12
            width: card.width - 24
            spacing: TamselTheme.metrics.spacingS
            AwardPicture {
                id: fire
                objectName: "streakBannerFire"
                anchors.verticalCenter: parent.verticalCenter
                width: banner.wideWindow ? 28 : 24
                height: width
                animation: banner.streak >= 1 ? "assets/award_badges/streak_fire.json" : ""
                art: "assets/award_badges/streak_fire.svg"
                loops: 3
                tint: banner.streak >= 1 ? TamselTheme.withAlpha(TamselTheme.tms.text, 0)
                                         : TamselTheme.withAlpha(TamselTheme.tms.textSecondary, 100)
                fallbackIcon: "local_fire_department"
                fallbackColor: banner.streak >= 1 ? TamselTheme.inkFor(TamselTheme.tms.streak, TamselTheme.tms.card)
                                                       : TamselTheme.readableTint(TamselTheme.withAlpha(TamselTheme.tms.textSecondary, 100), TamselTheme.tms.card)
            }
            TamselText {
                id: streakLabel
                objectName: "streakBannerStreak"
                font.pixelSize: banner.wideWindow ? TamselTheme.metrics.fontLead : TamselTheme.metrics.fontBody
                font.weight: Font.DemiBold
                color: banner.streak >= 1 ? TamselTheme.inkFor(TamselTheme.tms.streak, TamselTheme.tms.card) : TamselTheme.tms.textSecondary
                text: banner.streakText
                anchors.verticalCenter: parent.verticalCenter
            }
            TamselText {
                objectName: "streakBannerTitle"
                width: Math.max(0, normalRow.width - fire.width - streakLabel.width - (freezeNormal.visible ? freezeNormal.width + 8 : 0) - 24)
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: banner.wideWindow ? TamselTheme.metrics.fontLead : TamselTheme.metrics.fontBody
                font.bold: true
                elide: Text.ElideRight
                maximumLineCount: 1
                color: TamselTheme.tms.accent
                text: banner.title
                anchors.verticalCenter: parent.verticalCenter
            }
            Row {
                id: freezeNormal
                objectName: "streakBannerFreezes"
                visible: banner.freezes > 0
                spacing: TamselTheme.metrics.spacingXS
                anchors.verticalCenter: parent.verticalCenter
                AwardPicture {
                    width: banner.wideWindow ? 20 : 16
                    height: width
                    anchors.verticalCenter: parent.verticalCenter
                    art: "assets/award_badges/streak_freeze.svg"
                    fallbackIcon: "ac_unit"
                    fallbackColor: TamselTheme.tms.infoText
                }
                TamselText {
                    objectName: "streakBannerFreezeCount"
                    font.pixelSize: banner.wideWindow ? TamselTheme.metrics.fontBody : TamselTheme.metrics.fontSmall
                    font.weight: Font.DemiBold
                    color: TamselTheme.inkFor(TamselTheme.tms.infoText, TamselTheme.tms.card)
                    text: banner.freezes
                }
            }
        }
    }
}
