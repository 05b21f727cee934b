import QtQuick
import Tamsel

// A Material Icons glyph by its ligature name ("arrow_back", "check").
Text {
    property string name
    property real size: TamselTheme.metrics.iconSize
    text: name
    font.family: TamselTheme.iconFamily
    font.pixelSize: size
    color: TamselTheme.tms.text
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
