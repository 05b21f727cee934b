import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// Estimate a number with the slider and lock it in; after the answer, the
// readout and the accepted zone.
QuestionPane {
    id: root

    readonly property bool tight: root.wide && root.heightBounded && root.answered
    readonly property alias viewState: st
    heading: title
    readonly property real inset: root.wide ? TamselTheme.metrics.spacingXXXL : TamselTheme.metrics.spacingXXL


    SliderQuestionState {
        id: st
        objectName: "sliderState"
        question: root.question
        answered: root.answered
        feedback: root.feedback
        random: root.random
        onAnswerReported: (answer) => root.answerReported(answer)
    }

    QuestionTitle {
        id: title
        objectName: "questionText"
        text: st.questionText
        wide: root.wide
        inset: root.inset
        sizeWide: root.tight ? 18 : 22
    }
    TamselText {
        objectName: "prompt"
        x: root.inset
        width: root.width - 2 * root.inset
        text: st.prompt
        role: TamselText.Caption
        color: TamselTheme.tms.textSecondary
        horizontalAlignment: Text.AlignHCenter
    }
    TamselText {
        objectName: "valueText"
        visible: !root.answered
        x: root.inset
        width: root.width - 2 * root.inset
        text: st.valueText
        font.pixelSize: Math.round((root.wide ? TamselTheme.metrics.fontHeroLarge : TamselTheme.metrics.fontHero) * TextScale.scale)
        font.bold: true
        color: TamselTheme.tms.accent
        horizontalAlignment: Text.AlignHCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    SliderReadout {
        visible: root.answered
        x: root.inset
        width: root.width - 2 * root.inset
        viewState: st
        wide: root.wide
        tight: root.tight
    }

    Item {
        id: sliderBox
        objectName: "sliderBox"
        x: root.inset
        width: root.width - 2 * root.inset
        height: slider.implicitHeight
        Slider {
            id: slider
            objectName: "slider"
            width: parent.width
            from: st.slidable ? st.from : 0
            to: st.slidable ? st.to : 1
            value: st.slidable ? st.value : 0.5
            enabled: st.sliderEnabled
            live: true
            // The arrow keys move it by this much.
            stepSize: st.keyStep
            focusPolicy: Qt.StrongFocus
            // A drag, an arrow key, or a screen reader's value or action
            // (see installSliderAccessible): each moves it as the player's.
            onMoved: st.moveTo(slider.value)
            Accessible.name: st.valueText
            background: Rectangle {
                x: slider.leftPadding
                y: slider.topPadding + slider.availableHeight / 2 - height / 2
                width: slider.availableWidth
                height: 6
                radius: TamselTheme.metrics.radiusTrack
                color: TamselTheme.tms.track
                // The filled part stops short of the knob by the focus
                // ring's reach, so the ring never crosses the accent.
                Rectangle {
                    width: Math.max(0, slider.handle.x - slider.leftPadding - TamselTheme.metrics.focusRingWidth
                                       - TamselTheme.metrics.spacingXXS)
                    height: parent.height
                    radius: TamselTheme.metrics.radiusTrack
                    color: slider.enabled ? TamselTheme.tms.accent : TamselTheme.withAlpha(TamselTheme.tms.accent, 90)
                }
            }
            handle: Rectangle {
                objectName: "sliderHandle"
                x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                y: slider.topPadding + slider.availableHeight / 2 - height / 2
                implicitWidth: 24
                implicitHeight: 24
                radius: width / 2
                color: slider.enabled ? TamselTheme.tms.accent : TamselTheme.withAlpha(TamselTheme.tms.accent, 120)
                border.color: TamselTheme.tms.surface
                border.width: 2
                FocusRing {
                    visible: slider.visualFocus
                    innerRadius: parent.radius
                }
            }
        }
        // Pulses until first moved, to invite the drag.
        SequentialAnimation {
            running: !root.answered && !st.touched && st.slidable && TamselTheme.durationScale > 0
            loops: Animation.Infinite
            NumberAnimation { target: slider; property: "scale"; from: 1; to: 1.02; duration: 1100 * TamselTheme.durationScale; easing.type: Easing.InOutSine }
            NumberAnimation { target: slider; property: "scale"; from: 1.02; to: 1; duration: 1100 * TamselTheme.durationScale; easing.type: Easing.InOutSine }
            onStopped: slider.scale = 1
        }
        opacity: 0
        Component.onCompleted: sliderIn.start()
        ParallelAnimation {
            id: sliderIn
            NumberAnimation { target: sliderBox; property: "opacity"; from: 0; to: 1; duration: 260 * TamselTheme.durationScale }
            NumberAnimation { target: slideUp; property: "y"; from: sliderBox.height * 0.18; to: 0; duration: 420 * TamselTheme.durationScale; easing.type: Easing.OutCubic }
        }
        transform: Translate { id: slideUp }
    }

    CorrectZoneBand {
        visible: root.answered
        x: root.inset
        width: root.width - 2 * root.inset
        viewState: st
    }

    Item {
        x: root.inset
        width: root.width - 2 * root.inset
        height: minLabel.implicitHeight
        TamselText {
            id: minLabel
            objectName: "minLabel"
            text: st.minText
            role: TamselText.Caption
            color: TamselTheme.tms.textSecondary
        }
        TamselText {
            objectName: "maxLabel"
            anchors.right: parent.right
            text: st.maxText
            role: TamselText.Caption
            color: TamselTheme.tms.textSecondary
        }
    }

    TamselButton {
        objectName: "lockInButton"
        visible: !root.answered
        x: root.inset
        width: root.width - 2 * root.inset
        text: st.lockInText
        enabled: st.canLockIn
        Accessible.name: text
        // Qt Quick 6.4 tells a screen reader no disabled state: say it.
        Accessible.description: enabled ? "" : "Not available yet"
        onClicked: st.lockIn()
    }
}
