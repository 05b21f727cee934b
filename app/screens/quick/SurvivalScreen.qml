import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// Two-option questions until the first wrong answer; the best run is kept.
Rectangle {
    id: page
    objectName: "survivalScreen"
    readonly property bool wide: (Window.window ? Window.window.width : width) > 600
    color: run.locked ? (run.lastVerdict ? TamselTheme.tms.verdictRightFill : TamselTheme.tms.verdictWrongFill) : TamselTheme.tms.background
    // While an answer is locked the page wears its verdict's fixed dark
    // fill: what stands on the page turns light with it.
    readonly property color ink: run.locked ? TamselTheme.tms.onVerdict : TamselTheme.tms.text
    readonly property color ringInk: run.locked ? TamselTheme.tms.onVerdict : TamselTheme.tms.focusRing
    Accessible.role: Accessible.Pane
    Accessible.name: "Survival"

    SurvivalState {
        id: run
        Component.onCompleted: run.start()
    }
    Connections {
        target: run
        // Once per question that opens.
        function onQuestionChanged() {
            if (!run.loading && !run.ended && !run.locked && !run.empty) {
                const index = run.index
                Qt.callLater(function() { run.noteShown(index) })
            }
        }
    }
    function leave() {
        page.StackView.view.pop()
    }
    StackView.onRemoved: run.leave()

    component SurvivalButton: Pressable {
        id: option
        property string text
        property bool positive
        signal tapped()
        height: 76
        radius: TamselTheme.metrics.radiusTilePlus
        color: positive ? TamselTheme.tms.primary : TamselTheme.tms.track
        border.width: 1
        border.color: TamselTheme.withAlpha(TamselTheme.tms.accent, 90)
        Accessible.name: text
        onActivated: option.tapped()
        TamselText {
            anchors.fill: parent
            anchors.margins: TamselTheme.metrics.spacingS
            text: option.text
            font.pixelSize: TamselTheme.metrics.fontTitle
            font.weight: Font.ExtraBold
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
            // On the primary fill, the primary button's label; a dark ink
            // walked toward white would pass through grey on green.
            color: option.positive ? TamselTheme.tms.buttonText : TamselTheme.inkFor(TamselTheme.tms.text, option.color)
        }
    }

    // The verdict of the answer just given, in a word, read once as an alert.
    Loader {
        objectName: "survival_verdict"
        active: run.locked
        // qmllint disable unqualified
        sourceComponent: Item {
            Accessible.role: Accessible.AlertMessage
            Accessible.name: run.lastVerdict ? "Correct" : "Wrong"
        }
        // qmllint enable unqualified
    }

    TamselBusyIndicator {
        anchors.centerIn: parent
        visible: run.loading
        running: visible
    }

    // No questions.
    Item {
        objectName: "survival_empty"
        anchors.fill: parent
        visible: run.empty
        TamselAppBar {
            id: emptyBar
            anchors.left: parent.left
            anchors.right: parent.right
            title: "Survival"
            showBack: true
            onBackClicked: page.leave()
        }
        Column {
            anchors.centerIn: parent
            spacing: TamselTheme.metrics.spacingL
            TamselText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "No questions available right now."
            }
            TamselButton {
                objectName: "survival_go_back"
                anchors.horizontalCenter: parent.horizontalCenter
                variant: TamselButton.Outlined
                text: "Go back"
                Accessible.name: text
                onClicked: page.leave()
            }
        }
    }

    // Playing.
    Item {
        objectName: "survival_playing"
        anchors.fill: parent
        anchors.margins: TamselTheme.metrics.spacingL
        visible: !run.loading && !run.empty && !run.ended
        Item {
            id: topRow
            width: parent.width
            height: 48
            TamselIconButton {
                objectName: "survival_close"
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
                objectName: "survival_run"
                anchors.centerIn: parent
                role: page.wide ? TamselText.Headline : TamselText.Title
                strong: true
                color: page.ink
                text: "Run: " + run.run
            }
            TamselText {
                objectName: "survival_best"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                role: page.wide ? TamselText.Title : TamselText.Subtitle
                // Nothing at all, for a screen reader too, until there is a best.
                visible: run.best >= 1
                color: page.ink
                text: run.best >= 1 ? "Best " + run.best : ""
            }
        }
        TamselText {
            objectName: "survival_question"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: topRow.bottom
            anchors.bottom: buttons.top
            anchors.margins: TamselTheme.metrics.spacingL
            role: page.wide ? TamselText.Headline : TamselText.Title
            strong: true
            color: page.ink
            text: run.questionText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
        }
        Row {
            id: buttons
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 76
            spacing: TamselTheme.metrics.spacingS
            // Delegates reach the run by id; qmllint 6.4 cannot follow that.
            // qmllint disable unqualified
            Repeater {
                model: run.options
                delegate: SurvivalButton {
                    id: optionButton
                    required property int index
                    required text
                    required positive
                    objectName: "survival_option_" + index
                    ringColor: page.ringInk
                    width: (buttons.width - buttons.spacing * (run.options.count - 1)) / run.options.count
                    onTapped: run.answer(run.index, optionButton.index)
                }
            }
            // qmllint enable unqualified
        }
    }

    // Results.
    Column {
        objectName: "survival_results"
        visible: run.ended
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * TamselTheme.metrics.spacingXL, 420)
        spacing: TamselTheme.metrics.spacingM
        TamselText {
            objectName: "survival_result_run"
            anchors.horizontalCenter: parent.horizontalCenter
            role: TamselText.Display
            strong: true
            text: String(run.run)
        }
        TamselText {
            anchors.horizontalCenter: parent.horizontalCenter
            role: TamselText.Title
            text: run.run === 1 ? "question survived" : "questions survived"
        }
        TamselText {
            objectName: "survival_result_best"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: text.length > 0
            text: run.newBest ? "New personal best" : run.best > 0 ? "Best " + run.best : ""
            color: run.newBest ? TamselTheme.tms.accent : TamselTheme.tms.textSecondary
            strong: run.newBest
        }
        TamselText {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: run.clearedPool
            text: "You cleared the whole pool."
        }
        TamselButton {
            objectName: "survival_run_again"
            width: parent.width
            iconName: "refresh"
            text: "Run again"
            Accessible.name: text
            onClicked: run.restart()
        }
        TamselButton {
            objectName: "survival_done"
            anchors.horizontalCenter: parent.horizontalCenter
            variant: TamselButton.Text
            text: "Done"
            Accessible.name: text
            onClicked: page.leave()
        }
    }
}
