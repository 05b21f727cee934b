import QtQuick
import QtQuick.Shapes

// White that gives way to pale green from the edges inward: a white disc at
// the centre shrinks from half the diagonal to nothing as progress goes 0..1.
// Drawn by the scene graph in place: a window-sized painted image would be
// allocated, copied and filled again on every frame of the launch.
Item {
    id: fill
    property real progress: 0
    readonly property real discExtent: Math.max(0, Math.hypot(width, height) / 2 * (1 - progress))

    Rectangle {
        anchors.fill: parent
        color: fill.progress <= 0 ? "white" : "#C8E6C9"
    }
    Shape {
        anchors.fill: parent
        visible: fill.progress > 0 && fill.discExtent > 0
        antialiasing: true
        ShapePath {
            strokeColor: "transparent"
            fillColor: "white"
            PathAngleArc {
                centerX: fill.width / 2
                centerY: fill.height / 2
                radiusX: fill.discExtent
                radiusY: fill.discExtent
                sweepAngle: 360
            }
        }
    }
}
