import QtQuick
import Tamsel

// Shows one question in the view of its kind and reports every answer that
// view gives, judged, as one QuestionOutcome. The host sets `answered`; a new
// question id builds a fresh inner view.
Item {
    id: root

    property questionRef question
    property bool answered: false
    // The host's choice to show as selected; undefined for none.
    property var selectedIndex: undefined
    property bool compact: false
    // The host gives the question a pane of fixed height (desktop layouts).
    property bool heightBounded: false
    // The options record a choice with a radio mark and reveal nothing (a
    // quiz judged elsewhere).
    property bool choosing: false
    // Where the views' cues go (may be null).
    property FeedbackService feedback: null
    // Where the views' shuffles draw from; the host hands on its own.
    property RandomLink random: null
    // Width the inner view lays out in: ours, or the window's when we have none.
    readonly property real givenWidth: width > 0 ? width : (Window.window ? Window.window.width : 0)
    readonly property alias kindSwitch: kindSwitch

    signal answerReported(var outcome)

    // Moves focus to the question's heading, so a screen reader reads it.
    function focusHeading() {
        const pane = loader.item as QuestionPane
        if (pane && pane.heading)
            pane.heading.forceActiveFocus(Qt.OtherFocusReason)
    }

    implicitWidth: loader.implicitWidth
    implicitHeight: loader.implicitHeight

    QuestionViewState {
        id: kindSwitch
        objectName: "questionViewState"
        question: root.question
        selectedIndex: root.selectedIndex
        onOutcomeReported: (outcome) => root.answerReported(outcome)
    }

    readonly property real questionId: root.question.idNumber
    // A new question id drops the inner view and builds a fresh one.
    property bool reloading: false
    onQuestionIdChanged: {
        reloading = true
        reloading = false
    }

    // Each kind's view from its own file, given the inputs below.
    Loader {
        id: loader
        objectName: "innerView"
        anchors.fill: parent
        active: root.question.valid && !root.reloading
        source: kindSwitch.viewKind === "binary" ? "SwipeCard.qml"
              : kindSwitch.viewKind === "rank" ? "RankQuestion.qml"
              : kindSwitch.viewKind === "slider" ? "SliderQuestion.qml"
              : kindSwitch.viewKind === "match" ? "MatchQuestion.qml"
              : kindSwitch.viewKind === "twoTruthsLie" ? "TwoTruthsLieQuestion.qml"
                                                         : "MultiChoice.qml"
    }
    readonly property bool ready: loader.status === Loader.Ready
    Binding { target: loader.item; property: "question"; value: root.question; when: root.ready }
    Binding { target: loader.item; property: "answered"; value: root.answered; when: root.ready }
    Binding { target: loader.item; property: "availableWidth"; value: root.givenWidth; when: root.ready }
    Binding { target: loader.item; property: "selectedIndex"; value: kindSwitch.shownSelectedIndex; when: root.ready }
    Binding { target: loader.item; property: "compact"; value: root.compact; when: root.ready }
    Binding { target: loader.item; property: "heightBounded"; value: root.heightBounded; when: root.ready }
    Binding { target: loader.item; property: "choosing"; value: root.choosing; when: root.ready }
    Binding { target: loader.item; property: "feedback"; value: root.feedback; when: root.ready }
    Binding { target: loader.item; property: "random"; value: root.random; when: root.ready }
    Connections {
        target: loader.item
        ignoreUnknownSignals: true
        function onAnswerReported(answer) { kindSwitch.report(answer) }
    }
}
