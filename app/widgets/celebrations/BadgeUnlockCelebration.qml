import QtQuick
import Tamsel

// The pill that announces an unlocked badge: it springs in from its left
// edge over a small burst of particles that takes no input.
Item {
    id: badge
    property string badgeName
    property string iconName: "workspace_premium"
    // Asset key of the badge's picture; the icon stands in without one.
    property string art

    implicitWidth: pill.width
    implicitHeight: 48
    Accessible.role: Accessible.StaticText
    Accessible.name: label.text

    OnBrandParticles {
        x: -24
        y: -24
        width: 96
        height: badge.height + 48
        count: 28
        particleSize: 14
        colors: TamselTheme.tms
        durationScale: TamselTheme.animationsEnabled ? TamselTheme.durationScale : 0
        enabled: false
    }
    Rectangle {
        id: pill
        height: 48
        width: row.implicitWidth + 24
        radius: TamselTheme.metrics.radiusM
        color: TamselTheme.withAlpha(TamselTheme.tms.accent, 41)
        border.color: TamselTheme.withAlpha(TamselTheme.tms.accent, 120)
        transformOrigin: Item.Left
        scale: 0.7
        opacity: 0
        Row {
            id: row
            anchors.centerIn: parent
            spacing: TamselTheme.metrics.spacingS
            Item {
                width: 28; height: 28
                anchors.verticalCenter: parent.verticalCenter
                AwardPicture {
                    objectName: "badgeUnlockArt"
                    anchors.fill: parent
                    art: badge.art
                    fallbackIcon: badge.iconName
                    fallbackColor: TamselTheme.tms.accent
                }
            }
            TamselText {
                id: label
                objectName: "badgeUnlockText"
                font.pixelSize: TamselTheme.metrics.fontBody
                font.bold: true
                color: TamselTheme.tms.accent
                text: "Badge unlocked: " + badge.badgeName
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Component.onCompleted: entrance.start()
        ParallelAnimation {
            id: entrance
            NumberAnimation { target: pill; property: "scale"; from: 0.7; to: 1.0
                duration: TamselTheme.animationsEnabled ? 700 * TamselTheme.durationScale : 0; easing.type: Easing.OutBack }
            NumberAnimation { target: pill; property: "opacity"; from: 0; to: 1
                duration: TamselTheme.animationsEnabled ? 220 * TamselTheme.durationScale : 0 }
        }
    }
}
