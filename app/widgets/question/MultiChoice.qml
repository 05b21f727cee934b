pragma ComponentBehavior: Bound
import QtQuick
import Tamsel

// A question with its options as tiles; once answered only the correct
// option and the chosen one stay.
QuestionPane {
    id: root

    readonly property alias viewState: st
    heading: title
    readonly property real inset: st.sideInset(root.availableWidth)
    readonly property bool sideBySide: root.compact && root.answered

    MultiChoiceState {
        id: st
        objectName: "multiChoiceState"
        question: root.question
        answered: root.answered
        selectedIndex: root.selectedIndex
        compact: root.compact
        feedback: root.feedback
        random: root.random
        onAnswerReported: (answer) => root.answerReported(answer)
    }

    // The heading keeps its size and room once answered, so the options
    // that stay do not jump under the player's pointer.
    body.spacing: TamselTheme.metrics.spacingL

    QuestionTitle {
        id: title
        objectName: "questionText"
        text: st.questionText
        inset: root.inset
        role: root.compact ? TamselText.Title : TamselText.Headline
        font.pixelSize: Math.round(title.step.size * TextScale.scale)
        opacity: 0
        Component.onCompleted: titleIn.start()
        ParallelAnimation {
            id: titleIn
            NumberAnimation { target: title; property: "opacity"; from: 0; to: 1; duration: 260 * TamselTheme.durationScale }
            NumberAnimation { target: shift; property: "y"; from: title.height * 0.12; to: 0; duration: 320 * TamselTheme.durationScale; easing.type: Easing.OutCubic }
        }
        transform: Translate { id: shift }
    }

    Grid {
        id: grid
        x: root.inset
        width: root.width - 2 * root.inset
        columns: root.sideBySide ? Math.max(1, st.shownCount) : 1
        columnSpacing: TamselTheme.metrics.spacingS
        rowSpacing: TamselTheme.metrics.spacingM
        readonly property real cellWidth: root.sideBySide
            ? (width - (columns - 1) * columnSpacing) / columns : width

        Repeater {
            // Rows change in place, so each tile keeps its identity (and plays its entrance once).
            model: st.options
            delegate: OptionTile {
                required property int index
                required label
                required isCorrect
                required isSelected
                required property bool shown
                objectName: "option_" + index
                width: grid.cellWidth
                visible: shown
                wide: root.wide
                compact: root.compact
                choosing: root.choosing
                revealed: st.revealed
                tappable: !root.answered
                // A removed row reads index -1 while it goes.
                entranceDelay: 60 * Math.max(0, index)
                onTapped: st.select(index)
            }
        }
    }
}
