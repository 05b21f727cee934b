import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// kind: "filled" (default), "elevated", "outlined" or "text".
Button {
    id: control
    property string kind: "filled"
    property string iconName: ""
    readonly property var th: TamselTheme.theme
    readonly property bool solid: kind === "filled" || kind === "elevated"
    readonly property color foreground: solid ? th.buttonForeground
                                        : kind === "outlined" ? th.outlinedForeground : th.textButtonForeground

    leftPadding: kind === "elevated" ? 32 : kind === "text" ? 12 : 24
    rightPadding: leftPadding
    topPadding: kind === "elevated" ? 16 : 10
    bottomPadding: topPadding
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.45

    contentItem: Row {
        spacing: 8
        Icon {
            visible: control.iconName !== ""
            name: control.iconName
            size: TamselTheme.sp(18)
            color: control.foreground
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: control.text
            textFormat: Text.PlainText
            font.family: TamselTheme.sansFamily
            font.pixelSize: TamselTheme.sp(14)
            font.weight: 600
            color: control.foreground
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    background: Item {
        implicitHeight: 40
        implicitWidth: 64
        // Elevation: a soft offset shade under the raised kinds.
        Rectangle {
            visible: control.kind === "elevated" && !TamselTheme.dark
            anchors.fill: face
            anchors.topMargin: 2
            anchors.bottomMargin: -2
            radius: face.radius
            color: TamselTheme.withAlpha("#000000", 40)
        }
        Rectangle {
            id: face
            anchors.fill: parent
            radius: 20
            color: control.solid ? (control.down ? Qt.darker(control.th.buttonFill, 1.12)
                                                 : control.hovered ? Qt.lighter(control.th.buttonFill, 1.08)
                                                                   : control.th.buttonFill)
                                 : control.down || control.hovered ? TamselTheme.withAlpha(control.foreground, 24)
                                                                   : "transparent"
            border.width: control.visualFocus ? 2 : control.kind === "outlined" ? 1 : 0
            border.color: control.visualFocus ? control.th.focusRing : control.th.outlinedBorder
        }
    }
}
