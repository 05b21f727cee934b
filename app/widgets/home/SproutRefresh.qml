import QtQuick
import Tamsel

// Pull-to-refresh over a Flickable: pulling down from the top reveals a
// sprout badge; letting go past a sixth of the view's height starts the
// refresh, during which the sprout grows into a plant and sways; the plant
// withdraws when `refreshing` goes false. Mouse drags pull too.
Item {
    id: sprout
    required property Flickable flickable
    property bool refreshing: false
    signal refreshRequested()

    readonly property bool large: (Window.window ? Window.window.width : width) >= 600
    readonly property real areaHeight: large ? 190 : 140
    readonly property real scaleFactor: large ? 1.35 : 1
    readonly property real armDistance: Math.max(1, flickable.height / 6)
    readonly property real pull: flickable.contentY < 0 ? -flickable.contentY / armDistance : 0
    property bool armed: false
    property real bloom: 0
    property real retract: 0
    property real idle: 0
    property real loadingStart: 0
    readonly property bool finalizing: retractAnimation.running

    function easeOut(v) { const t = Math.min(1, Math.max(0, v)); return 1 - Math.pow(1 - t, 3) }
    function easeIn(v) { const t = Math.min(1, Math.max(0, v)); return t * t * t }

    readonly property real reveal: refreshing ? loadingStart + (1.2 - loadingStart) * easeOut(bloom)
                                 : finalizing ? 1 - easeIn(retract) : easeOut(pull)
    readonly property real growth: refreshing ? 0.18 + 0.82 * easeOut(bloom)
                                 : finalizing ? 1 - easeIn(retract) : 0.18 * easeOut(pull)
    readonly property real sway: refreshing ? 0.05 * Math.sin(2 * Math.PI * idle) : 0

    Accessible.ignored: true

    Connections {
        target: sprout.flickable
        function onDraggingChanged() {
            if (sprout.flickable.dragging) {
                sprout.armed = false
            } else if (sprout.pull >= 1 && !sprout.refreshing) {
                sprout.loadingStart = 0
                sprout.refreshRequested()
            }
        }
    }
    onRefreshingChanged: {
        if (refreshing) {
            retractAnimation.stop()
            bloom = 0
            bloomAnimation.restart()
        } else {
            bloomAnimation.stop()
            retract = 0
            retractAnimation.restart()
        }
    }
    NumberAnimation { id: bloomAnimation; target: sprout; property: "bloom"; from: 0; to: 1; duration: 700 * TamselTheme.durationScale }
    NumberAnimation { id: retractAnimation; target: sprout; property: "retract"; from: 0; to: 1; duration: 400 * TamselTheme.durationScale }
    NumberAnimation {
        target: sprout; property: "idle"
        running: sprout.refreshing && TamselTheme.durationScale > 0; from: 0; to: 1; duration: 1800 * TamselTheme.durationScale; loops: Animation.Infinite
    }
    onGrowthChanged: plant.requestPaint()
    onSwayChanged: plant.requestPaint()

    // The strip above the content shows the bottom of an area-high canvas.
    Item {
        id: strip
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: Math.min(1, Math.max(0, sprout.reveal)) * sprout.areaHeight
        clip: true
        Canvas {
            id: plant
            objectName: "sproutCanvas"
            width: strip.width
            height: sprout.areaHeight
            y: strip.height - height
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                const g = sprout.growth
                if (g <= 0)
                    return
                const s = sprout.scaleFactor
                const cx = width / 2
                const cy = height / 2 + 12
                const stem = TamselTheme.tms.accent
                const leaf = TamselTheme.tms.accentSoft
                const clamp = v => Math.min(1, Math.max(0, v))
                const badge = clamp(g / 0.15), branches = clamp((g - 0.15) / 0.25)
                const twigs = clamp((g - 0.40) / 0.22), sprigs = clamp((g - 0.62) / 0.20)
                const leaves = clamp((g - 0.82) / 0.18)
                function oval(x, y, angle, length, width, offsetAlong) {
                    ctx.save()
                    ctx.translate(x, y)
                    ctx.rotate(angle)
                    ctx.beginPath()
                    ctx.ellipse(offsetAlong - length / 2, -width / 2, length, width)
                    ctx.fillStyle = leaf
                    ctx.fill()
                    ctx.restore()
                }
                if (badge > 0) {
                    const b = badge
                    ctx.beginPath()
                    ctx.arc(cx, cy, 18 * s * b, 0, 2 * Math.PI)
                    ctx.fillStyle = TamselTheme.withAlpha(TamselTheme.tms.textEmphasis, 230)
                    ctx.fill()
                    ctx.beginPath()
                    ctx.arc(cx, cy, Math.max(0, 18 * s * b - 1), 0, 2 * Math.PI)
                    ctx.lineWidth = 1.2 * s
                    ctx.strokeStyle = TamselTheme.withAlpha(stem, Math.round(255 * 0.45 * b))
                    ctx.stroke()
                    ctx.beginPath()
                    ctx.moveTo(cx, cy + 5 * s * b)
                    ctx.lineTo(cx, cy - 7 * s * b)
                    ctx.lineWidth = 2 * s * b
                    ctx.lineCap = "round"
                    ctx.strokeStyle = stem
                    ctx.stroke()
                    oval(cx, cy - s * b, -0.55, 7 * s * b, 3.5 * s * b, -3.5 * s * b)
                    oval(cx, cy - 4 * s * b, 0.55, 7 * s * b, 3.5 * s * b, 3.5 * s * b)
                }
                function branch(d, px, py, a, p, len) {
                    if (p <= 0)
                        return
                    const ex = px + Math.cos(a) * len * p + sprout.sway * (d + 1) * 3
                    const ey = py + Math.sin(a) * len * p
                    const sign = d % 2 === 1 ? -1 : 1
                    const qx = (px + ex) / 2 + 0.15 * len * p * Math.sin(a)
                    const qy = (py + ey) / 2 + sign * -0.15 * len * p * Math.cos(a)
                    ctx.beginPath()
                    ctx.moveTo(px, py)
                    ctx.quadraticCurveTo(qx, qy, ex, ey)
                    ctx.lineWidth = 2.4 - 0.5 * d
                    ctx.lineCap = "round"
                    ctx.strokeStyle = stem
                    ctx.stroke()
                    if (d < 2) {
                        const next = d === 0 ? twigs : sprigs
                        if (next > 0 && p > 0.7) {
                            branch(d + 1, ex, ey, a - 0.55, next, 0.62 * len)
                            branch(d + 1, ex, ey, a + 0.55, next, 0.62 * len)
                        }
                    } else if (leaves > 0 && p >= 1) {
                        oval(ex, ey, a, 9 * s * leaves, 4.5 * s * leaves, 4.5 * s * leaves)
                    }
                }
                if (branches > 0) {
                    branch(0, cx - 18 * s, cy, Math.PI + 0.25, branches, 38 * s)
                    branch(0, cx + 18 * s, cy, -0.25, branches, 38 * s)
                }
            }
        }
    }
}
