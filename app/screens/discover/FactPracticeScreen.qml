import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// "Practice": the questions linked to one fact revision, answered through
// the question views, without touching the player's score or Daily.
Rectangle {
    id: page
    property string factId
    property int revision
    property string releaseVersion
    // The opener's own loader, told when the page goes.
    property PracticeSource source: null
    readonly property bool onStack: page.StackView.index > 0
    color: TamselTheme.tms.background
    Accessible.role: Accessible.Pane
    Accessible.name: "Practice"

    FactPracticeScreenState {
        id: practice
        objectName: "practiceState"
        factId: page.factId
        revision: page.revision
        releaseVersion: page.releaseVersion
        source: page.source
        onCloseRequested: page.close()
    }
    Component.onCompleted: practice.start()
    // However the page goes, an unfinished journey is abandoned.
    Component.onDestruction: {
        practice.closed()
        if (page.source)
            page.source.pageClosed()
    }

    function close() {
        if (page.StackView.view)
            page.StackView.view.pop()
    }

    Component {
        id: questionComponent
        QuestionView { objectName: "practiceQuestion" }
    }

    component Line: TamselText {
        width: parent ? parent.width : 0
        wrapMode: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    TamselAppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Practice"
        showBack: page.onStack
        onBackClicked: page.close()
    }

    ScrollPage {
        id: list
        objectName: "practiceList"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: column.height + 48
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: Math.min(640, list.width - 40)
            x: (list.width - width) / 2
            y: 24
            spacing: TamselTheme.metrics.spacingM

            Line {
                objectName: "practiceNote"
                color: TamselTheme.tms.textSecondary
                text: "Practice only. Your score and Daily stay unchanged."
            }

            Column {
                objectName: "practiceLoading"
                visible: practice.view === "loading"
                width: parent.width
                spacing: TamselTheme.metrics.spacingM
                TamselBusyIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    running: parent.visible
                    Accessible.role: Accessible.Animation
                    Accessible.name: "Loading practice…"
                }
                Line { horizontalAlignment: Text.AlignHCenter; text: "Loading practice…" }
            }

            Column {
                objectName: "practiceFailed"
                visible: practice.view === "failed" || practice.view === "empty"
                width: parent.width
                spacing: TamselTheme.metrics.spacingM
                Line {
                    objectName: "practiceFailedTitle"
                    role: TamselText.Title
                    text: practice.view === "empty" ? "Practice unavailable" : "Practice could not load"
                    Accessible.role: Accessible.Heading
                }
                Line {
                    text: practice.view === "empty" ? "This fact has no practice questions available."
                                                    : "We could not open this fact’s exact questions."
                }
                Row {
                    spacing: TamselTheme.metrics.spacingM
                    TamselButton {
                        objectName: "practiceRetry"
                        visible: practice.view === "failed"
                        text: "Retry"
                        onClicked: practice.load()
                    }
                    TamselButton {
                        objectName: "practiceBackFromFailure"
                        variant: TamselButton.Text
                        text: "Back to fact"
                        onClicked: practice.back()
                    }
                }
            }

            Column {
                objectName: "practicePlaying"
                visible: practice.view === "playing"
                width: parent.width
                spacing: TamselTheme.metrics.spacingM
                Line {
                    objectName: "practiceOffline"
                    visible: practice.offline
                    color: TamselTheme.tms.textSecondary
                    text: "Saved on this device. We couldn't check for updates."
                }
                Line {
                    objectName: "practiceFactTitle"
                    role: TamselText.Title
                    text: practice.factTitle
                    Accessible.role: Accessible.Heading
                }
                Line {
                    objectName: "practiceProgress"
                    role: TamselText.Label
                    color: TamselTheme.tms.textSecondary
                    text: practice.progressLine
                }
                // A fresh view for every question of every load.
                Loader {
                    id: viewLoader
                    width: parent.width
                    property string key: practice.viewKey
                    property bool rebuilding: false
                    onKeyChanged: {
                        rebuilding = true
                        rebuilding = false
                    }
                    active: practice.view === "playing" && !rebuilding
                    sourceComponent: questionComponent
                    onLoaded: {
                        const view = item as QuestionView
                        view.question = Qt.binding(() => practice.question)
                        view.answered = Qt.binding(() => practice.answered)
                        view.selectedIndex = Qt.binding(() => practice.selectedIndex)
                        view.feedback = practice.feedback
                        view.random = practice.random
                        view.answerReported.connect(outcome => practice.answer(view.question, outcome))
                    }
                }
                TamselCard {
                    objectName: "practiceVerdictCard"
                    visible: practice.answered
                    width: parent.width
                    highlighted: true
                    Line {
                        objectName: "practiceVerdict"
                        role: TamselText.Title
                        text: practice.verdict
                        color: practice.correct ? TamselTheme.tms.accent : TamselTheme.tms.dangerText
                        // Read out as it appears.
                        Accessible.role: Accessible.AlertMessage
                    }
                    Line {
                        objectName: "practiceExplanation"
                        text: practice.explanation
                    }
                }
                TamselButton {
                    objectName: practice.last ? "practiceBack" : "practiceNext"
                    visible: practice.answered
                    text: practice.last ? "Back to fact" : "Next question"
                    onClicked: {
                        if (practice.last) {
                            practice.back()
                        } else {
                            practice.next()
                            // The next question starts at the top of the page.
                            list.scrollTo(list.originY)
                        }
                    }
                }
            }
        }
    }
}
