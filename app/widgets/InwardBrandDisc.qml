import QtQuick
import QtQuick.Shapes

// The white disc of the brand launch's fill, `extent` in radius, at the
// centre. Its own file so that the shape module is read only once the fill
// starts moving, after the first frame.
Shape {
    id: disc
    property real extent: 0
    antialiasing: true
    ShapePath {
        strokeColor: "transparent"
        fillColor: "white"
        PathAngleArc {
            centerX: disc.width / 2
            centerY: disc.height / 2
            radiusX: disc.extent
            radiusY: disc.extent
            sweepAngle: 360
        }
    }
}
