import QtQuick
import Tamsel

// For the first 900 ms the app is covered by the brand launch: white fills
// inward with pale green while the mark fades in, then the cover fades out
// and is gone for good. Skipped when the desktop turns animations off.
Item {
    id: launch
    default property alias content: base.data
    property real t: 0
    property bool finished: !TamselTheme.animationsEnabled
    readonly property bool running: !finished

    // Assistive technology finds only the cover while it is up.
    CoveredContent {
        id: base
        anchors.fill: parent
        covered: launch.running
        Accessible.role: Accessible.Client
    }

    Item {
        id: overlay
        objectName: "brandLaunchOverlay"
        anchors.fill: parent
        visible: launch.running
        opacity: BrandCurves.overlayOpacity(launch.t)
        Accessible.role: Accessible.Graphic
        Accessible.name: "Tamsel"
        Accessible.ignored: !launch.running

        // Nothing beneath can be touched while the cover is up.
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: function(wheel) { wheel.accepted = true }
        }
        InwardBrandFill {
            anchors.fill: parent
            progress: BrandCurves.fillProgress(launch.t)
        }
        TintedSvg {
            width: 160
            height: 175
            anchors.centerIn: parent
            source: TamselTheme.assetUrl("assets/branding/tamsel.svg")
            opacity: BrandCurves.imageOpacity(launch.t)
            // Not painted while it cannot be seen (its first 40%).
            visible: opacity > 0
            Accessible.ignored: true
        }
    }

    NumberAnimation {
        id: animation
        target: launch
        property: "t"
        from: 0
        to: 1
        duration: BrandCurves.durationMs * TamselTheme.durationScale
        onFinished: launch.finished = true
    }

    Component.onCompleted: {
        if (!launch.finished)
            animation.start()
    }
}
