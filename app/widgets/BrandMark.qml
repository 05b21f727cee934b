import QtQuick
import Tamsel

// The brand image at a given height, tinted flat with `color`.
TintedSvg {
    property real markHeight: 48
    height: markHeight
    width: markHeight * BrandCurves.markAspect
    source: TamselTheme.assetUrl("assets/branding/tamsel.svg")
    color: TamselTheme.tms.primary
    Accessible.role: Accessible.Graphic
    Accessible.name: "Tamsel"
}
