pragma ComponentBehavior: Bound
import QtQuick
import Tamsel

// The statements in a shuffled order; tap the false one.
QuestionPane {
    id: root

    readonly property alias viewState: st
    readonly property real inset: root.wide ? 32 : 16

    signal answerReported(var values)

    TwoTruthsLieState {
        id: st
        objectName: "twoTruthsState"
        question: root.question
        answered: root.answered
        feedback: Services.feedback
        onAnswerReported: (values) => root.answerReported(values)
    }

    QuestionTitle {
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
        spacing: 10
        Repeater {
            model: st.cards.length
            delegate: StatementCard {
                required property int index
                readonly property var card: st.cards[index] || ({})
                objectName: "statement_" + index
                width: cards.width
                text: card.text || ""
                selected: card.selected === true
                verdict: card.verdict
                lie: card.lie === true
                label: card.label || ""
                wide: root.wide
                tappable: !root.answered
                onTapped: st.tap(index)
            }
        }
    }
}
