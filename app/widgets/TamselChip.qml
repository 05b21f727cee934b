import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// A pill that can be selected.
AbstractButton {
    id: chip
    property string iconName: ""
    checkable: true
    focusPolicy: Qt.StrongFocus
    leftPadding: 14
    rightPadding: 14
    topPadding: 7
    bottomPadding: 7
    readonly property color ink: checked ? TamselTheme.inkFor(TamselTheme.tms.accent, TamselTheme.tms.card)
                                         : TamselTheme.tms.textSecondary

    contentItem: Row {
        spacing: 6
        Icon {
            visible: chip.checked || chip.iconName !== ""
            name: chip.checked ? "check" : chip.iconName
            size: TamselTheme.sp(16)
            color: chip.ink
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: chip.text
            textFormat: Text.PlainText
            font.family: TamselTheme.sansFamily
            font.pixelSize: TamselTheme.sp(13)
            font.weight: chip.checked ? 600 : 400
            color: chip.ink
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    background: Rectangle {
        implicitHeight: 32
        radius: height / 2
        color: chip.checked ? TamselTheme.tms.card : chip.hovered ? TamselTheme.tms.track : "transparent"
        border.width: chip.visualFocus ? 2 : 1
        border.color: chip.visualFocus ? TamselTheme.tms.text
                                       : TamselTheme.withAlpha(TamselTheme.tms.accentSoft, chip.checked ? 220 : 120)
    }
}
