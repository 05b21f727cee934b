import QtQuick
import QtQuick.Shapes
import Tamsel

// A small spinning ring: a three-quarter arc that turns while visible.
Item {
    id: ring
    property real strokeWidth: 2
    property color color: TamselTheme.tms.accent
    implicitWidth: 24
    implicitHeight: 24
    Accessible.role: Accessible.ProgressBar

    Shape {
        id: arc
        anchors.fill: parent
        antialiasing: true
        ShapePath {
            strokeColor: ring.color
            strokeWidth: ring.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: (ring.width - ring.strokeWidth) / 2
                radiusY: (ring.height - ring.strokeWidth) / 2
                startAngle: -90
                sweepAngle: 270
            }
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000 * TamselTheme.durationScale
            loops: Animation.Infinite
            running: ring.visible && TamselTheme.animationsEnabled
        }
    }
}
