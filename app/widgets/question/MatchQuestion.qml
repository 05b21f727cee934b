pragma ComponentBehavior: Bound
import QtQuick
import Tamsel

// Pair the left texts with the shuffled right texts, then check.
QuestionPane {
    id: root

    readonly property alias viewState: st
    heading: title
    readonly property real inset: root.wide ? TamselTheme.metrics.spacingXXXL : TamselTheme.metrics.spacingL


    MatchQuestionState {
        id: st
        objectName: "matchState"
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
    }
    TamselText {
        objectName: "hint"
        x: root.inset
        width: root.width - 2 * root.inset
        text: st.hint
        role: TamselText.Caption
        color: TamselTheme.tms.textSecondary
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    Row {
        id: columns
        x: root.inset
        width: root.width - 2 * root.inset
        spacing: TamselTheme.metrics.spacingM
        readonly property real columnWidth: (width - spacing) / 2
        Column {
            width: columns.columnWidth
            spacing: TamselTheme.metrics.spacingSPlus
            Repeater {
                model: st.leftChips
                delegate: MatchChip {
                    required property int index
                    required label
                    required selected
                    required paired
                    required verdict
                    required hint
                    objectName: "left_" + index
                    width: columns.columnWidth
                    tappable: !root.answered
                    onTapped: st.tapLeft(index)
                }
            }
        }
        Column {
            width: columns.columnWidth
            spacing: TamselTheme.metrics.spacingSPlus
            Repeater {
                model: st.rightChips
                delegate: MatchChip {
                    required property int index
                    required label
                    required selected
                    required paired
                    required verdict
                    objectName: "right_" + index
                    width: columns.columnWidth
                    tappable: !root.answered
                    onTapped: st.tapRight(index)
                }
            }
        }
    }

    TamselButton {
        objectName: "checkButton"
        visible: !root.answered
        x: root.inset
        width: root.width - 2 * root.inset
        text: st.checkText
        enabled: st.allPaired
        Accessible.name: text
        // Qt Quick 6.4 tells a screen reader no disabled state: say it.
        Accessible.description: enabled ? "" : "Not available yet"
        onClicked: st.check()
    }
    ScoreCallout {
        objectName: "callout"
        visible: root.answered
        x: root.inset
        width: root.width - 2 * root.inset
        text: st.calloutText
        kind: st.calloutKind
    }
}
