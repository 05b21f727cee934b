import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// A round thumb of the question feedback row: at least 48 by 48, filled with
// the track colour and outlined in its own colour.
ToolButton {
    id: thumb
    property string iconName
    property string tip
    property color tint: TamselTheme.tms.accent
    property bool compact: false

    implicitWidth: 48
    implicitHeight: 48
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.5
    ToolTip.visible: hovered
    ToolTip.text: tip
    Accessible.role: Accessible.Button
    Accessible.name: tip
    Accessible.onPressAction: if (thumb.enabled) thumb.clicked()
    Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) thumb.clicked() }
    Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) thumb.clicked() }

    contentItem: Icon {
        name: thumb.iconName
        size: thumb.compact ? 18 : 20
        color: thumb.tint
    }
    background: Rectangle {
        implicitWidth: 48
        implicitHeight: 48
        radius: width / 2
        color: TamselTheme.tms.track
        border.width: thumb.visualFocus ? TamselTheme.metrics.focusRingWidth : 1
        border.color: thumb.visualFocus ? TamselTheme.tms.focusRing : TamselTheme.withAlpha(thumb.tint, 140)
    }
}
