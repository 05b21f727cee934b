import QtQuick
import Tamsel

// Wraps the score ring of a perfect round: a glow halo behind it, a burst
// of leaves and beans around it, and a springy entrance of the ring. The
// decoration takes no input, so taps reach the ring.
Item {
    id: celebration
    property real size: 200
    default property alias child: ringHolder.data
    readonly property bool wideWindow: (Window.window ? Window.window.width : 0) > 600

    width: size
    height: size
    clip: false

    GlowHalo {
        objectName: "perfectGlow"
        anchors.centerIn: parent
        color: TamselTheme.tms.accent
        radius: celebration.size * 0.65
    }
    OnBrandParticles {
        objectName: "perfectParticles"
        anchors.centerIn: parent
        width: 2.4 * celebration.size
        height: 2.4 * celebration.size
        count: celebration.wideWindow ? 110 : 80
        particleSize: celebration.wideWindow ? 28 : 22
        colors: TamselTheme.tms
        durationScale: TamselTheme.animationsEnabled ? TamselTheme.durationScale : 0
        enabled: false
    }
    Item {
        id: ringHolder
        objectName: "perfectRingHolder"
        anchors.fill: parent
        transformOrigin: Item.Center
        scale: 0.55
        opacity: 0
        Component.onCompleted: entrance.start()
        ParallelAnimation {
            id: entrance
            NumberAnimation { target: ringHolder; property: "scale"; from: 0.55; to: 1.0
                duration: TamselTheme.animationsEnabled ? 850 * TamselTheme.durationScale : 0; easing.type: Easing.OutBack; easing.overshoot: 2.2 }
            NumberAnimation { target: ringHolder; property: "opacity"; from: 0; to: 1
                duration: TamselTheme.animationsEnabled ? 250 * TamselTheme.durationScale : 0 }
        }
    }
}
