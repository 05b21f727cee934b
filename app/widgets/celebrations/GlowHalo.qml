import QtQuick
import Tamsel

// A pulse of light that rings out once and settles into a soft glow. It
// plays once, over 1.1 seconds, and stays at its end state.
Canvas {
    id: halo
    property color color: TamselTheme.tms.accent
    // Its user sizes it.
    required property real radius
    property real progress: 0

    width: 2.4 * radius
    height: 2.4 * radius
    enabled: false

    function easeOutCubic(x) { return 1 - Math.pow(1 - x, 3) }
    function rgba(alpha) { return Qt.alpha(color, alpha) }

    onProgressChanged: requestPaint()
    onColorChanged: requestPaint()
    onRadiusChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        const cx = width / 2, cy = height / 2, r = radius
        const p = Math.min(1, Math.max(0, progress / 0.45))
        const g = Math.min(1, Math.max(0, (progress - 0.45) / 0.55))
        if (p < 1) {
            const ringRadius = 0.6 * r + r * p
            const ring = ctx.createRadialGradient(cx, cy, 0, cx, cy, ringRadius)
            ring.addColorStop(0.55, rgba(0))
            ring.addColorStop(0.75, rgba((1 - p) * 0.45))
            ring.addColorStop(1, rgba(0))
            ctx.fillStyle = ring
            ctx.beginPath(); ctx.arc(cx, cy, ringRadius, 0, 2 * Math.PI); ctx.fill()
        }
        const glow = ctx.createRadialGradient(cx, cy, 0, cx, cy, r)
        glow.addColorStop(0, rgba(easeOutCubic(g) * 0.28))
        glow.addColorStop(1, rgba(0))
        ctx.fillStyle = glow
        ctx.beginPath(); ctx.arc(cx, cy, r, 0, 2 * Math.PI); ctx.fill()
    }

    NumberAnimation {
        target: halo
        property: "progress"
        from: 0; to: 1
        duration: TamselTheme.animationsEnabled ? 1100 * TamselTheme.durationScale : 0
        running: true
    }
}
