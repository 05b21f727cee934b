import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// The kit's spinner: a ring of ten dots that fill one by one and empty
// again, as the Basic style draws it, but on the theme's time: a round takes
// its designed two seconds times the duration scale, and with animations
// off or scaled to nothing the ring holds still, half filled.
BusyIndicator {
    id: control

    contentItem: Item {
        id: ring
        implicitWidth: 48
        implicitHeight: 48
        readonly property real side: Math.min(width, height)
        readonly property int dotRadius: Math.floor(side / 12)
        readonly property bool animated: control.running && TamselTheme.animationsEnabled
        property real phase: 0
        // Where in the round the dots stand: 0 to 0.5 they fill, then empty.
        readonly property real progress: animated ? phase : 0.25
        readonly property color ink: control.palette.dark

        opacity: control.running ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            NumberAnimation { duration: TamselTheme.animationsEnabled ? 250 * TamselTheme.durationScale : 0 }
        }

        NumberAnimation on phase {
            objectName: "spinnerTurn"
            from: 0; to: 1
            duration: 2000 * TamselTheme.durationScale
            loops: Animation.Infinite
            running: ring.animated && ring.visible
        }

        Repeater {
            model: 10
            Rectangle {
                required property int index
                readonly property real angle: 2 * Math.PI * index / 10
                readonly property real reach: ring.side / 2 - ring.dotRadius
                readonly property real filling: ring.progress <= 0.5 ? ring.progress * 2 : 0
                readonly property real emptying: ring.progress > 0.5 ? (ring.progress - 0.5) * 2 : 0
                x: (ring.width - ring.side) / 2 + reach + reach * Math.sin(angle)
                y: (ring.height - ring.side) / 2 + reach - reach * Math.cos(angle)
                width: 2 * ring.dotRadius
                height: width
                radius: ring.dotRadius
                antialiasing: true
                border.width: 1
                border.color: ring.ink
                color: filling > index / 10 || (emptying > 0 && emptying < index / 10) ? ring.ink : "transparent"
            }
        }
    }
}
