import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// The kit's spinner: a ring of ten dots that fill one by one and empty
// again, as the Basic style draws it, but on the theme's time: a round takes
// its designed two seconds times the duration scale, and with animations
// off or scaled to nothing the ring holds still, half filled.
BusyIndicator {
    id: control

    readonly property bool animated: running && TamselTheme.animationsEnabled
    // Where in the round the dots stand: 0 to 0.5 they fill, then empty.
    property real phase

    NumberAnimation {
        objectName: "spinnerTurn"
        target: control
        property: "phase"
        from: 0; to: 1
        duration: 2000 * TamselTheme.durationScale
        loops: Animation.Infinite
        running: control.animated && control.visible
    }

    contentItem: BusyRing {
        implicitWidth: 48
        implicitHeight: 48
        progress: control.animated ? control.phase : 0.25
        ink: control.palette.dark
        opacity: control.running ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            NumberAnimation { duration: TamselTheme.animationsEnabled ? 250 * TamselTheme.durationScale : 0 }
        }
    }
}
