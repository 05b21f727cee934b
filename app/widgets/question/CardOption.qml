import QtQuick
import Tamsel

// One option line of the swipe card: the arrow of its swipe direction, then
// the option. A click, Space or Enter, or the press action chooses it.
Pressable {
    id: option

    property string iconName
    property string text
    property bool wide: false

    signal clicked()

    implicitHeight: Math.max(line.implicitHeight + 16, TamselTheme.metrics.touchTarget)
    opacity: enabled ? 1 : 0.6
    radius: TamselTheme.metrics.radiusM
    color: option.down ? TamselTheme.withAlpha(TamselTheme.tms.accent, 30)
         : option.hovered ? TamselTheme.withAlpha(TamselTheme.tms.accent, 16) : "transparent"
    onActivated: option.clicked()

    Row {
        id: line
        x: 8
        width: option.width - 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: TamselTheme.metrics.spacingS
        Icon {
            name: option.iconName
            size: option.wide ? 24 : 20
            color: TamselTheme.tms.accent
            anchors.verticalCenter: parent.verticalCenter
        }
        TamselText {
            width: line.width - (option.wide ? 24 : 20) - line.spacing
            text: option.text
            role: option.wide ? TamselText.Title : TamselText.Body
            font.family: TamselTheme.sansFamily
            lineHeight: 1.4
            color: TamselTheme.tms.text
            wrapMode: Text.Wrap
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Accessible.name: option.text
}
