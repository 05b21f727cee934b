import QtQuick
import Tamsel

// The result line under a match or rank reveal: all right, none, or some.
TamselText {
    // 0 all right, 1 none right, 2 some right.
    property int kind: 0
    role: TamselText.Body
    font.bold: true
    font.pixelSize: Math.round(TamselTheme.metrics.fontBody * TextScale.scale)
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.Wrap
    color: kind === 0 ? TamselTheme.tms.accent : kind === 1 ? TamselTheme.tms.verdictWrongInk : TamselTheme.tms.textSecondary
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
