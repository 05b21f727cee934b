import QtQuick
import Tamsel

// The question text at the top of a view: centred and bold.
TamselText {
    property bool wide: false
    property real inset: TamselTheme.metrics.spacingXXL
    property real sizeWide: 22
    property real sizeNarrow: 19
    role: TamselText.Title
    strong: true
    font.pixelSize: Math.round((wide ? sizeWide : sizeNarrow) * TextScale.scale)
    color: TamselTheme.tms.text
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.Wrap
    x: inset
    width: parent ? parent.width - 2 * inset : implicitWidth
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
