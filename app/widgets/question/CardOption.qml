import QtQuick
import Tamsel

// One tappable option line of the swipe card: the arrow of its swipe
// direction, then the option.
Item {
    id: option

    property string iconName
    property string text
    property bool wide: false

    signal clicked()

    implicitHeight: Math.max(line.implicitHeight + 16, TamselTheme.metrics.touchTarget)
    opacity: enabled ? 1 : 0.6

    Rectangle {
        anchors.fill: parent
        radius: TamselTheme.metrics.radiusM
        color: area.pressed ? TamselTheme.withAlpha(TamselTheme.tms.accent, 30)
             : area.containsMouse ? TamselTheme.withAlpha(TamselTheme.tms.accent, 16) : "transparent"
    }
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
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        enabled: option.enabled
        onClicked: option.clicked()
    }

    Accessible.role: Accessible.Button
    Accessible.name: option.text
    Accessible.onPressAction: if (option.enabled) option.clicked()
}
