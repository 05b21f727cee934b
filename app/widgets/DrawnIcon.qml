import QtQuick
import Tamsel

// One of the app's own drawn icons, "assets/icons/<name>.svg", at `size`,
// tinted flat with `color`. The glyph font draws each icon in one form only;
// these come as a pair where a filled and an outlined form are both needed.
TintedSvg {
    property string name
    property real size: TamselTheme.metrics.iconSize
    width: size
    height: size
    source: name !== "" ? TamselTheme.assetUrl("assets/icons/" + name + ".svg") : ""
    color: TamselTheme.tms.text
    Accessible.ignored: true
}
