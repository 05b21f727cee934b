import QtQuick

// The spinner's drawing: ten dots round the centre, filled as far as
// `progress` says (0 to 0.5 they fill one by one, then they empty).
Canvas {
    id: ring
    property real progress
    property color ink
    readonly property real filling: progress <= 0.5 ? progress * 2 : 0
    readonly property real emptying: progress > 0.5 ? (progress - 0.5) * 2 : 0
    readonly property int filledDots: {
        let count = 0
        for (let i = 0; i < 10; ++i)
            count += ring.filled(i) ? 1 : 0
        return count
    }

    function filled(i: int): bool {
        return ring.filling > i / 10 || (ring.emptying > 0 && ring.emptying < i / 10)
    }

    onFilledDotsChanged: requestPaint()
    onInkChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        const side = Math.min(width, height)
        const r = Math.floor(side / 12)
        if (r <= 0)
            return
        const reach = side / 2 - r
        ctx.lineWidth = 1
        ctx.strokeStyle = ring.ink
        ctx.fillStyle = ring.ink
        for (let i = 0; i < 10; ++i) {
            const angle = 2 * Math.PI * i / 10
            ctx.beginPath()
            ctx.arc(width / 2 + reach * Math.sin(angle), height / 2 - reach * Math.cos(angle), r - 0.5, 0, 2 * Math.PI)
            if (ring.filled(i))
                ctx.fill()
            ctx.stroke()
        }
    }
}
