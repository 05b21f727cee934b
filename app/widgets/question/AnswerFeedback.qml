import QtQuick
import Tamsel

// The verdict badge laid over a question once its answer is taken: a tick
// that springs in with a burst and a widening ring, or a cross that shakes.
// Under a right answer, the run of right answers from 2 on. Takes no input.
// A new badge is made per answer, and a screen reader reads its verdict word
// once, as an alert.
Item {
    id: badge
    objectName: "answerFeedback"
    Accessible.role: Accessible.AlertMessage
    Accessible.name: badge.correct ? "Correct" : "Wrong"

    property bool correct: true
    property int combo: 0
    // Width the badge sizes itself by; the window's by default.
    property real availableWidth: Window.window ? Window.window.width : width
    readonly property bool wide: availableWidth > 600
    readonly property real iconSize: wide ? 96 : 64
    readonly property real inset: wide ? TamselTheme.metrics.spacingXXXL : TamselTheme.metrics.spacingXXL
    readonly property real discDiameter: iconSize + 2 * inset
    readonly property real side: 2.4 * discDiameter

    implicitWidth: side
    implicitHeight: side
    width: side
    height: side

    Loader {
        objectName: "burst"
        active: badge.correct
        anchors.fill: parent
        sourceComponent: OnBrandParticles {
            count: 24
            particleSize: 13
            colors: TamselTheme.tms
            durationScale: TamselTheme.animationsEnabled ? TamselTheme.durationScale : 0
        }
    }

    Rectangle {
        id: ring
        objectName: "ring"
        visible: badge.correct
        anchors.centerIn: parent
        width: badge.discDiameter
        height: width
        radius: width / 2
        color: "transparent"
        border.color: TamselTheme.tms.accent
        border.width: 3
        scale: 0.7
    }

    Item {
        id: discBox
        objectName: "discBox"
        anchors.centerIn: parent
        width: badge.discDiameter
        height: width
        transform: Translate { id: shake }
        // The glow around the disc.
        Rectangle {
            anchors.centerIn: parent
            width: badge.discDiameter + 8
            height: width
            radius: width / 2
            color: TamselTheme.withAlpha(badge.correct ? TamselTheme.tms.accent : TamselTheme.tms.danger, 40)
        }
        Rectangle {
            anchors.centerIn: parent
            width: badge.discDiameter + 18
            height: width
            radius: width / 2
            color: TamselTheme.withAlpha(badge.correct ? TamselTheme.tms.accent : TamselTheme.tms.danger, 28)
        }
        Rectangle {
            anchors.centerIn: parent
            width: badge.discDiameter + 28
            height: width
            radius: width / 2
            color: TamselTheme.withAlpha(badge.correct ? TamselTheme.tms.accent : TamselTheme.tms.danger, 16)
        }
        Rectangle {
            objectName: "disc"
            anchors.fill: parent
            radius: width / 2
            color: TamselTheme.withAlpha(badge.correct ? TamselTheme.tms.primary : TamselTheme.tms.dangerDeep, 230)
            TintedSvg {
                objectName: "checkIcon"
                anchors.centerIn: parent
                width: badge.iconSize
                height: badge.iconSize
                source: TamselTheme.assetUrl(badge.correct ? "assets/images/check_correct.svg"
                                                           : "assets/images/check_wrong.svg")
                color: TamselTheme.tms.text
            }
        }
    }

    Rectangle {
        id: comboBadge
        objectName: "comboBadge"
        visible: badge.correct && badge.combo >= 2
        anchors.horizontalCenter: parent.horizontalCenter
        y: discBox.y + discBox.height + 14
        width: comboText.implicitWidth + 28
        height: comboText.implicitHeight + 12
        radius: TamselTheme.metrics.radiusL
        // Gold, deepened on light sets until the count reads on it.
        color: TamselTheme.fillFor(comboText.color, TamselTheme.tms.highlight)
        opacity: 0
        TamselText {
            id: comboText
            objectName: "comboText"
            anchors.centerIn: parent
            text: badge.combo + " in a row"
            font.bold: true
            font.pixelSize: Math.round(TamselTheme.metrics.fontBodyPlus * TextScale.scale)
            color: TamselTheme.tms.background
        }
    }

    Component.onCompleted: badge.correct ? rightIn.start() : wrongIn.start()

    ParallelAnimation {
        id: rightIn
        NumberAnimation { target: discBox; property: "scale"; from: 0.3; to: 1; duration: 600 * TamselTheme.durationScale; easing.type: Easing.OutElastic; easing.amplitude: 1; easing.period: 0.4 }
        NumberAnimation { target: discBox; property: "opacity"; from: 0; to: 1; duration: 140 * TamselTheme.durationScale }
        NumberAnimation { target: ring; property: "scale"; from: 0.7; to: 2.1; duration: 650 * TamselTheme.durationScale; easing.type: Easing.OutCubic }
        NumberAnimation { target: ring; property: "opacity"; from: 1; to: 0; duration: 650 * TamselTheme.durationScale }
        SequentialAnimation {
            PauseAnimation { duration: 180 * TamselTheme.durationScale }
            ParallelAnimation {
                NumberAnimation { target: comboBadge; property: "scale"; from: 0.4; to: 1; duration: 500 * TamselTheme.durationScale; easing.type: Easing.OutElastic }
                NumberAnimation { target: comboBadge; property: "opacity"; from: 0; to: 1; duration: 160 * TamselTheme.durationScale }
            }
        }
    }
    ParallelAnimation {
        id: wrongIn
        NumberAnimation { target: discBox; property: "scale"; from: 0.6; to: 1; duration: 260 * TamselTheme.durationScale; easing.type: Easing.OutBack; easing.overshoot: 1.2 }
        SequentialAnimation {
            NumberAnimation { target: shake; property: "x"; to: 9; duration: 50 * TamselTheme.durationScale }
            NumberAnimation { target: shake; property: "x"; to: -9; duration: 100 * TamselTheme.durationScale }
            NumberAnimation { target: shake; property: "x"; to: 9; duration: 100 * TamselTheme.durationScale }
            NumberAnimation { target: shake; property: "x"; to: -9; duration: 100 * TamselTheme.durationScale }
            NumberAnimation { target: shake; property: "x"; to: 0; duration: 70 * TamselTheme.durationScale }
        }
    }
}
