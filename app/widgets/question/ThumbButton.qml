import QtQuick
import Tamsel

// A round thumb of the question feedback row: at least 48 by 48, filled with
// the track colour and outlined in its own colour.
TamselIconButton {
    id: thumb
    property color tint: TamselTheme.tms.accent
    property bool compact: false

    implicitWidth: 48
    implicitHeight: 48
    iconSize: compact ? 18 : 20
    iconColor: tint
    opacity: enabled ? 1 : 0.5
    color: TamselTheme.tms.track
    border.width: 1
    border.color: TamselTheme.withAlpha(tint, 140)
}
