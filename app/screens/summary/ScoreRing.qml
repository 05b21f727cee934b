import QtQuick
import QtQuick.Shapes
import Tamsel

// A full track circle and, from the top clockwise, an arc for `progress`
// percent with round ends.
Item {
    id: ring
    property real progress: 0
    property color trackColor: TamselTheme.tms.track
    property color progressColor: TamselTheme.tms.accent
    property real strokeWidth: 12
    readonly property real radius: Math.max(0, width / 2 - strokeWidth)

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: ring.trackColor
            strokeWidth: ring.strokeWidth
            fillColor: "transparent"
            PathAngleArc {
                centerX: ring.width / 2; centerY: ring.height / 2
                radiusX: ring.radius; radiusY: ring.radius
                startAngle: 0; sweepAngle: 360
            }
        }
        ShapePath {
            strokeColor: ring.progress > 0 ? ring.progressColor : "transparent"
            strokeWidth: ring.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: ring.width / 2; centerY: ring.height / 2
                radiusX: ring.radius; radiusY: ring.radius
                startAngle: -90
                sweepAngle: Math.min(100, Math.max(0, ring.progress)) / 100 * 360
            }
        }
    }
}
