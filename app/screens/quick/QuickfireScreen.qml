import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// A 30-second run of two-option questions, then its results.
Rectangle {
    id: page
    objectName: "quickfireScreen"
    readonly property bool wide: (Window.window ? Window.window.width : width) > 600
    color: run.locked ? (run.lastVerdict ? TamselTheme.tms.verdictRightFill : TamselTheme.tms.verdictWrongFill) : TamselTheme.tms.background
    // While an answer is locked the page wears its verdict's fixed dark
    // fill: what stands on the page turns light with it.
    readonly property color ink: run.locked ? TamselTheme.tms.onVerdict : TamselTheme.tms.text
    readonly property color ringInk: run.locked ? TamselTheme.tms.onVerdict : TamselTheme.tms.focusRing
    Accessible.role: Accessible.Pane
    Accessible.name: "Quick-fire"

    QuickfireState {
        id: run
        Component.onCompleted: run.start()
    }
    Connections {
        target: run
        // Once per question that opens.
        function onQuestionChanged() {
            if (!run.loading && !run.finished && !run.locked && run.hasQuestion) {
                const index = run.index
                Qt.callLater(function() { run.noteShown(index) })
            }
        }
    }
    function leave() {
        page.StackView.view.pop()
    }
    StackView.onRemoved: run.leave()

    // The time-left chip: red from the first shown value below 5.0.
    component Countdown: Rectangle {
        id: chip
        property string value
        property bool warning
        // The page under the chip turns to the verdict's fill while an answer is locked.
        property color pageColor: TamselTheme.tms.background
        implicitWidth: label.implicitWidth + 24
        implicitHeight: label.implicitHeight + 10
        radius: height / 2
        color: warning ? TamselTheme.withAlpha(TamselTheme.tms.verdictWrong, 60) : TamselTheme.tms.card
        Accessible.role: Accessible.StaticText
        Accessible.name: value + " seconds left"
        TamselText {
            id: label
            anchors.centerIn: parent
            role: TamselText.Title
            strong: true
            text: chip.value
            // The red of a warning, deepened on light pages until it reads.
            color: TamselTheme.inkFor(chip.warning ? TamselTheme.tms.verdictWrongLight : TamselTheme.tms.accent,
                                      TamselTheme.over(chip.color, chip.pageColor))
        }
    }
    component QuickfireButton: Pressable {
        id: option
        property string text
        property bool positive
        signal tapped()
        radius: TamselTheme.metrics.radiusL
        readonly property color tone: positive ? TamselTheme.tms.accent : TamselTheme.tms.verdictWrong
        color: TamselTheme.withAlpha(tone, positive ? 50 : 40)
        border.width: 2
        border.color: tone
        // The page's ink: light while the page shows a verdict.
        property color ink: TamselTheme.tms.text
        Accessible.name: text
        onActivated: option.tapped()
        TamselText {
            anchors.fill: parent
            anchors.margins: TamselTheme.metrics.spacingS
            text: option.text.toUpperCase()
            font.pixelSize: TamselTheme.metrics.fontHeadlineSmall
            font.weight: Font.Black
            font.letterSpacing: TamselTheme.metrics.letterSpacingWide
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
            color: option.ink
        }
    }
    component ResultsRow: Item {
        id: resultsRow
        property string label
        property string value
        implicitHeight: Math.max(left.implicitHeight, right.implicitHeight)
        Accessible.role: Accessible.StaticText
        Accessible.name: label + ": " + value
        TamselText {
            id: left
            anchors.verticalCenter: parent.verticalCenter
            text: resultsRow.label
            font.pixelSize: TamselTheme.metrics.fontSubtitle
            font.weight: Font.DemiBold
            color: TamselTheme.withAlpha(TamselTheme.tms.textSecondary, 200)
        }
        TamselText {
            id: right
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: resultsRow.value
            font.pixelSize: TamselTheme.metrics.fontTitlePlus
            font.weight: Font.ExtraBold
            color: TamselTheme.tms.text
        }
    }

    // The verdict of the answer just given, in a word, read once as an alert.
    Loader {
        objectName: "quickfire_verdict"
        active: run.locked
        // qmllint disable unqualified
        sourceComponent: Item {
            Accessible.role: Accessible.AlertMessage
            Accessible.name: run.lastVerdict ? "Correct" : "Wrong"
        }
        // qmllint enable unqualified
    }

    TamselBusyIndicator {
        objectName: "quickfire_loading"
        anchors.centerIn: parent
        visible: run.loading
        running: visible
    }

    // Playing.
    Item {
        objectName: "quickfire_playing"
        anchors.fill: parent
        anchors.margins: TamselTheme.metrics.spacingL
        visible: !run.loading && !run.finished
        Item {
            id: topRow
            width: parent.width
            height: 48
            TamselIconButton {
                objectName: "quickfire_close"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                iconName: "close"
                iconColor: page.ink
                ringColor: page.ringInk
                tip: "Leave this run"
                // No hover fill: the run's top row stays still.
                color: "transparent"
                onClicked: page.leave()
            }
            TamselText {
                objectName: "quickfire_score"
                anchors.centerIn: parent
                role: page.wide ? TamselText.Headline : TamselText.Title
                strong: true
                color: page.ink
                text: "Score: " + run.score
            }
            Countdown {
                objectName: "quickfire_countdown"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                value: run.countdownText
                warning: run.countdownWarning
                pageColor: page.color
            }
        }
        TamselText {
            objectName: "quickfire_question"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: topRow.bottom
            anchors.bottom: buttons.top
            anchors.margins: TamselTheme.metrics.spacingL
            role: page.wide ? TamselText.Headline : TamselText.Title
            strong: true
            color: page.ink
            text: run.hasQuestion ? run.questionText : "No questions available right now."
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
        }
        TamselButton {
            objectName: "quickfire_go_back"
            visible: !run.hasQuestion
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            variant: TamselButton.Outlined
            text: "Go back"
            Accessible.name: text
            onClicked: page.leave()
        }
        Row {
            id: buttons
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: run.hasQuestion ? 140 : 0
            spacing: TamselTheme.metrics.spacingS
            // Delegates reach the run by id; qmllint 6.4 cannot follow that.
            // qmllint disable unqualified
            Repeater {
                model: run.options
                delegate: QuickfireButton {
                    id: optionButton
                    required property int index
                    required text
                    required positive
                    objectName: "quickfire_option_" + index
                    ink: page.ink
                    ringColor: page.ringInk
                    width: (buttons.width - buttons.spacing * (run.options.count - 1)) / run.options.count
                    height: buttons.height
                    onTapped: run.answer(run.index, optionButton.index)
                }
            }
            // qmllint enable unqualified
        }
    }

    // Results.
    Column {
        objectName: "quickfire_results"
        visible: run.finished
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * TamselTheme.metrics.spacingXL, 420)
        spacing: TamselTheme.metrics.spacingM
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "bolt"
            size: 56
            color: TamselTheme.tms.accent
        }
        TamselText {
            anchors.horizontalCenter: parent.horizontalCenter
            role: TamselText.Headline
            strong: true
            text: "Time's up!"
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        ResultsRow { objectName: "quickfire_result_score"; width: parent.width; label: "Score"; value: String(run.score) }
        ResultsRow { objectName: "quickfire_result_answered"; width: parent.width; label: "Answered"; value: String(run.answered) }
        ResultsRow { objectName: "quickfire_result_accuracy"; width: parent.width; label: "Accuracy"; value: run.accuracyText }
        TamselButton {
            objectName: "quickfire_play_again"
            width: parent.width
            text: "Play again"
            Accessible.name: text
            onClicked: run.playAgain()
        }
        TamselButton {
            objectName: "quickfire_back_home"
            anchors.horizontalCenter: parent.horizontalCenter
            variant: TamselButton.Text
            text: "Back to home"
            Accessible.name: text
            onClicked: page.leave()
        }
    }
}
