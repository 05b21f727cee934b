import QtQuick
import Tamsel

// The kit's keyboard-focus ring round its parent: a line in the theme's ring
// colour standing `gap` pixels clear of the parent's edge, so the page shows
// between the ring and a filled control and the ring never touches its text.
// A negative gap draws the ring inside, where the room outside is clipped.
Rectangle {
    // Clear space between the parent's edge and the ring.
    property real gap: TamselTheme.metrics.spacingXXS
    // The corner radius of the shape the ring follows.
    property real innerRadius: 0
    readonly property real reach: gap + TamselTheme.metrics.focusRingWidth

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -reach
    z: 1000
    radius: innerRadius > 0 ? Math.max(0, innerRadius + reach) : 0
    color: "transparent"
    border.width: TamselTheme.metrics.focusRingWidth
    border.color: TamselTheme.tms.focusRing
    Accessible.ignored: true
}
