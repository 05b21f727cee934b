import QtQuick

// White that gives way to pale green from the edges inward: a white disc at
// the centre shrinks from half the diagonal to nothing as progress goes 0..1.
// Drawn by the scene graph in place: a window-sized painted image would be
// allocated, copied and filled again on every frame of the launch.
Item {
    id: fill
    property real progress: 0
    // Once the fill has moved, the disc stays made.
    property bool moved: false
    onProgressChanged: if (progress > 0) moved = true
    readonly property real discExtent: Math.max(0, Math.hypot(width, height) / 2 * (1 - progress))

    Rectangle {
        anchors.fill: parent
        color: fill.progress <= 0 ? "white" : "#C8E6C9"
    }
    // Made when the fill first moves: the first frame is all white.
    Loader {
        id: disc
        anchors.fill: parent
        active: fill.moved || fill.progress > 0
        visible: fill.progress > 0 && fill.discExtent > 0
        source: "InwardBrandDisc.qml"
        Binding {
            target: disc.item
            property: "extent"
            value: fill.discExtent
        }
    }
}
