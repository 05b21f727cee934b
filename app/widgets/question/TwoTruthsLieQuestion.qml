pragma ComponentBehavior: Bound
import QtQuick
import Tamsel

// The statements in a shuffled order; tap the false one.
QuestionPane {
    id: root

    readonly property alias viewState: st
    heading: title
    readonly property real inset: root.wide ? TamselTheme.metrics.spacingXXXL : TamselTheme.metrics.spacingL


    TwoTruthsLieState {
        id: st
        objectName: "twoTruthsState"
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
    }
    Column {
        id: cards
        x: root.inset
        width: root.width - 2 * root.inset
        spacing: TamselTheme.metrics.spacingSPlus
        Repeater {
            model: st.cards
            delegate: StatementCard {
                required property int index
                required text
                required selected
                required verdict
                required lie
                required label
                objectName: "statement_" + index
                width: cards.width
                wide: root.wide
                tappable: !root.answered
                onTapped: st.tap(index)
            }
        }
    }
}
