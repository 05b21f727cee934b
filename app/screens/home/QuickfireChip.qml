import QtQuick
import Tamsel

// The one-line form of a play mode: icon, label, badge, chevron.
Pressable {
    id: chip
    property string iconName
    property string label
    property string badge: ""
    signal tapped()

    implicitHeight: 52
    radius: TamselTheme.metrics.radiusMPlus
    color: chip.down ? TamselTheme.withAlpha(TamselTheme.tms.accent, 40) : TamselTheme.tms.surface
    border.width: 1
    border.color: TamselTheme.withAlpha(TamselTheme.tms.accent, 60)
    Accessible.name: badge.length > 0 ? label + ", " + badge : label
    onActivated: chip.tapped()

    Row {
        anchors.fill: parent
        anchors.leftMargin: TamselTheme.metrics.spacingM
        anchors.rightMargin: TamselTheme.metrics.spacingM
        spacing: TamselTheme.metrics.spacingS
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: chip.iconName
            color: TamselTheme.tms.accent
        }
        TamselText {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 2 * 24 - (badgeBox.visible ? badgeBox.width : 0) - 3 * parent.spacing
            strong: true
            text: chip.label
            elide: Text.ElideRight
        }
        Rectangle {
            id: badgeBox
            visible: chip.badge.length > 0
            anchors.verticalCenter: parent.verticalCenter
            width: badgeText.implicitWidth + 12
            height: badgeText.implicitHeight + 4
            radius: TamselTheme.metrics.radiusS
            color: TamselTheme.tms.accent
            TamselText {
                id: badgeText
                anchors.centerIn: parent
                role: TamselText.Caption
                strong: true
                text: chip.badge
                color: TamselTheme.inkFor(TamselTheme.tms.background, badgeBox.color)
            }
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron_right"
            color: TamselTheme.tms.textSecondary
        }
    }
}
