import QtQuick
import Tamsel

// The hero card's face: everything it draws once the statistics are in.
// Made then, not with the card: its artwork and animation player are read
// only when there is something to show.
Item {
    id: face
    required property HomeHeroCard hero
    required property HomeHeroCardState card
    implicitHeight: content.implicitHeight + 2 * face.hero.inset
    width: face.hero.width
    height: face.hero.height
    opacity: 0
    transform: Translate { id: slide; y: face.hero.height * 0.06 }

    Rectangle {
        anchors.fill: parent
        radius: TamselTheme.metrics.radiusCard
        color: TamselTheme.withAlpha(TamselTheme.tms.card, 220)
        border.width: 1
        border.color: TamselTheme.withAlpha(TamselTheme.tms.accent, 60)
        clip: true
        // The vine along the left edge and, mirrored, along the right.
        TintedSvg {
            objectName: "home_hero_vine_left"
            x: 2
            y: 1
            height: parent.height - 2
            width: height / 6
            source: TamselTheme.assetUrl("assets/decorative/vine.svg")
            color: TamselTheme.withAlpha(TamselTheme.tms.accent, 70)
        }
        TintedSvg {
            id: rightVine
            objectName: "home_hero_vine_right"
            x: parent.width - width - 2
            y: 1
            height: parent.height - 2
            width: height / 6
            source: TamselTheme.assetUrl("assets/decorative/vine.svg")
            color: TamselTheme.withAlpha(TamselTheme.tms.accent, 70)
            transform: Scale { xScale: -1; origin.x: rightVine.width / 2 }
        }
    }
    Column {
        id: content
        x: face.hero.inset
        y: face.hero.inset
        width: face.hero.width - 2 * face.hero.inset
        spacing: 0
        Row {
            width: parent.width
            spacing: TamselTheme.metrics.spacingM
            Rectangle {
                id: award
                width: face.hero.wide ? 72 : 56
                height: width
                radius: width / 2
                color: TamselTheme.withAlpha(TamselTheme.tms.accent, 30)
                AwardPicture {
                    objectName: "home_hero_award"
                    anchors.centerIn: parent
                    width: award.width * 0.8
                    height: width
                    art: face.hero.loaded ? face.hero.info.art : ""
                    animation: face.hero.loaded ? face.hero.info.animation : ""
                    fallbackColor: TamselTheme.tms.accent
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - award.width - 24 - 2 * parent.spacing
                TamselText {
                    Accessible.ignored: true
                    objectName: "home_hero_title"
                    width: parent.width
                    role: TamselText.Title
                    strong: true
                    text: face.hero.loaded ? face.hero.info.title : ""
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Row {
                    spacing: TamselTheme.metrics.spacingXSPlus
                    AwardPicture {
                        objectName: "home_hero_fire"
                        anchors.verticalCenter: parent.verticalCenter
                        width: face.hero.monthStreak ? 26 : face.hero.streak >= 7 ? 22 : 18
                        height: width
                        // A streak flickers a few times and rests; no streak is a faint still flame.
                        animation: face.hero.streak >= 1 ? "assets/award_badges/streak_fire.json" : ""
                        art: "assets/award_badges/streak_fire.svg"
                        loops: 3
                        tint: face.hero.streak >= 1 ? TamselTheme.withAlpha(TamselTheme.tms.text, 0)
                                               : TamselTheme.withAlpha(TamselTheme.tms.textSecondary, 100)
                        fallbackIcon: "local_fire_department"
                        fallbackColor: face.hero.streak >= 1 ? TamselTheme.inkFor(TamselTheme.tms.streak, TamselTheme.tms.card)
                                                        : TamselTheme.readableTint(TamselTheme.withAlpha(TamselTheme.tms.textSecondary, 100), TamselTheme.tms.card)
                    }
                    TamselText {
                        Accessible.ignored: true
                        anchors.verticalCenter: parent.verticalCenter
                        text: face.hero.loaded ? face.hero.info.streakLabel : ""
                        font.pixelSize: face.hero.monthStreak ? TamselTheme.metrics.fontBody : TamselTheme.metrics.fontCaption
                        font.weight: face.hero.streak >= 7 ? Font.ExtraBold : Font.DemiBold
                        color: face.hero.streak >= 1 ? TamselTheme.inkFor(TamselTheme.tms.streak, TamselTheme.tms.card)
                                                : TamselTheme.tms.textSecondary
                    }
                    AwardPicture {
                        objectName: "home_hero_freeze"
                        visible: face.hero.loaded && face.hero.info.freezes > 0
                        anchors.verticalCenter: parent.verticalCenter
                        width: 14
                        height: 14
                        art: "assets/award_badges/streak_freeze.svg"
                        fallbackIcon: "ac_unit"
                        fallbackColor: TamselTheme.inkFor(TamselTheme.tms.infoText, TamselTheme.tms.card)
                    }
                    TamselText {
                        Accessible.ignored: true
                        visible: face.hero.loaded && face.hero.info.freezes > 0
                        anchors.verticalCenter: parent.verticalCenter
                        role: TamselText.Caption
                        text: face.hero.loaded ? String(face.hero.info.freezes) : ""
                        color: TamselTheme.inkFor(TamselTheme.tms.infoText, TamselTheme.tms.card)
                    }
                }
            }
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron_right"
                color: TamselTheme.tms.textSecondary
            }
        }
        Item { width: 1; height: 14 }
        // The track keeps the text-emphasis hue, faded far enough that the
        // accent fill stands out from it in every palette.
        Rectangle {
            objectName: "home_hero_progress_track"
            width: parent.width
            height: 6
            radius: TamselTheme.metrics.radiusXS
            color: TamselTheme.over(TamselTheme.withAlpha(TamselTheme.tms.textEmphasis, 50), TamselTheme.tms.card)
            Rectangle {
                objectName: "home_hero_progress_fill"
                width: parent.width * (face.hero.loaded ? face.hero.info.progress : 0)
                height: parent.height
                radius: TamselTheme.metrics.radiusXS
                color: TamselTheme.tms.accent
            }
        }
        Item { width: 1; height: 6 }
        Item {
            width: parent.width
            height: next.implicitHeight
            TamselText {
                id: next
                Accessible.ignored: true
                role: TamselText.Caption
                text: face.hero.loaded ? face.hero.info.nextText : ""
                color: TamselTheme.tms.textSecondary
            }
            TamselText {
                Accessible.ignored: true
                anchors.right: parent.right
                role: TamselText.Caption
                text: face.hero.loaded ? face.hero.info.countText : ""
                color: TamselTheme.tms.textSecondary
            }
        }
        Row {
            objectName: "home_hero_recent"
            visible: face.card.recentText.length > 0
            topPadding: TamselTheme.metrics.spacingXSPlus
            spacing: TamselTheme.metrics.spacingXSPlus
            TintedSvg {
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                source: TamselTheme.assetUrl("assets/award_badges/curious_sprout.svg")
                color: TamselTheme.tms.accent
            }
            TamselText {
                Accessible.ignored: true
                objectName: "home_hero_recent_text"
                anchors.verticalCenter: parent.verticalCenter
                role: TamselText.Caption
                strong: true
                text: face.card.recentText
                color: TamselTheme.tms.accent
            }
        }
    }
    // The whole card fades and slides in when first shown.
    Component.onCompleted: appear.start()
    ParallelAnimation {
        id: appear
        NumberAnimation { target: face; property: "opacity"; from: 0; to: 1
            duration: TamselTheme.animationsEnabled ? 350 * TamselTheme.durationScale : 0; easing.type: Easing.OutCubic }
        NumberAnimation { target: slide; property: "y"; to: 0
            duration: TamselTheme.animationsEnabled ? 450 * TamselTheme.durationScale : 0; easing.type: Easing.OutCubic }
    }
}
