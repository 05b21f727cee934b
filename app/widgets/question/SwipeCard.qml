pragma ComponentBehavior: Bound
import QtQuick
import Tamsel

// A two-option question on a card: swipe right for the first option, left
// for the second, or tap one. After the host's reveal, a result card.
QuestionPane {
    id: root
    // A faint tone kept as faint as it may be while it still reads on the
    // card's gradient (both of its ends).
    function readable(tone) {
        const shown = TamselTheme.over(tone, TamselTheme.tms.background)
        return TamselTheme.inkFor(TamselTheme.inkFor(shown, TamselTheme.tms.surface), TamselTheme.tms.background)
    }

    readonly property alias viewState: st
    heading: title
    readonly property bool sideBySide: root.wide && root.heightBounded
    readonly property real inset: root.sideBySide ? TamselTheme.metrics.spacingXXL : root.wide ? root.availableWidth * 0.22 : TamselTheme.metrics.spacingXXL


    SwipeCardState {
        id: st
        objectName: "swipeState"
        question: root.question
        answered: root.answered
        feedback: root.feedback
        random: root.random
        onAnswerReported: (answer) => root.answerReported(answer)
    }

    Flow {
        id: layout
        x: root.inset
        width: root.width - 2 * root.inset
        spacing: TamselTheme.metrics.spacingXL
        readonly property real textWidth: root.sideBySide ? (width - spacing) * 5 / 11 : width
        readonly property real cardWidth: root.sideBySide ? (width - spacing) * 6 / 11 : width

        QuestionTitle {
            id: title
            objectName: "questionText"
            text: st.questionText
            wide: root.wide
            inset: 0
            width: layout.textWidth
        }

        Item {
            id: deck
            width: layout.cardWidth
            height: root.answered ? result.implicitHeight : (root.wide ? 460 : 380)

            // The stack of one card; it springs back after every swipe.
            Rectangle {
                id: card
                objectName: "swipeCard"
                visible: !root.answered
                width: deck.width
                height: deck.height
                radius: TamselTheme.metrics.radiusCard
                rotation: deck.width > 0 ? card.x / deck.width * 12 : 0
                gradient: Gradient {
                    GradientStop { position: 0; color: TamselTheme.tms.surface }
                    GradientStop { position: 1; color: TamselTheme.tms.background }
                }
                border.width: 1
                border.color: TamselTheme.withAlpha(TamselTheme.tms.accentSoft, 64)

                DragHandler {
                    id: drag
                    objectName: "swipeDrag"
                    target: card
                    yAxis.enabled: false
                    onActiveChanged: {
                        if (drag.active)
                            return
                        const dx = card.x
                        if (Math.abs(dx) > deck.width * 0.25)
                            st.swiped(dx > 0 ? SwipeCardState.Right : SwipeCardState.Left)
                        springBack.start()
                    }
                }
                NumberAnimation {
                    id: springBack
                    target: card
                    property: "x"
                    to: 0
                    duration: 220 * TamselTheme.durationScale
                    easing.type: Easing.OutBack
                }

                Column {
                    anchors.centerIn: parent
                    width: parent.width - 48
                    spacing: TamselTheme.metrics.spacingM
                    CardOption {
                        objectName: "option_1"
                        width: parent.width
                        iconName: "arrow_back"
                        text: st.secondOption
                        wide: root.wide
                        enabled: st.optionsEnabled
                        onClicked: st.answer(1)
                    }
                    TamselText {
                        width: parent.width
                        text: "or"
                        color: root.readable(TamselTheme.withAlpha(TamselTheme.tms.textSecondary, 120))
                        horizontalAlignment: Text.AlignHCenter
                    }
                    CardOption {
                        objectName: "option_0"
                        width: parent.width
                        iconName: "arrow_forward"
                        text: st.firstOption
                        wide: root.wide
                        enabled: st.optionsEnabled
                        onClicked: st.answer(0)
                    }
                    TamselText {
                        width: parent.width
                        text: "Swipe or tap an answer"
                        role: TamselText.Caption
                        color: root.readable(TamselTheme.withAlpha(TamselTheme.tms.accent, 180))
                        horizontalAlignment: Text.AlignHCenter
                    }
                }
            }

            // Every option, the correct one marked; the verdict is the host's.
            Rectangle {
                id: result
                objectName: "resultCard"
                visible: root.answered
                width: deck.width
                implicitHeight: resultList.implicitHeight + 40
                height: implicitHeight
                radius: TamselTheme.metrics.radiusCard
                gradient: Gradient {
                    GradientStop { position: 0; color: TamselTheme.tms.surface }
                    GradientStop { position: 1; color: TamselTheme.tms.background }
                }
                Column {
                    id: resultList
                    x: 20
                    y: 20
                    width: parent.width - 40
                    spacing: TamselTheme.metrics.spacingS
                    Repeater {
                        model: st.results
                        delegate: Row {
                            id: resultRow
                            required property string label
                            required property bool isCorrect
                            required property bool isSelected
                            spacing: TamselTheme.metrics.spacingS
                            width: resultList.width
                            Icon {
                                name: resultRow.isCorrect ? "check_circle" : "radio_button_unchecked"
                                color: resultRow.isCorrect ? TamselTheme.tms.accent
                                                        : root.readable(TamselTheme.withAlpha(TamselTheme.tms.textSecondary, 100))
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            TamselText {
                                width: parent.width - 32
                                text: resultRow.label
                                font.bold: resultRow.isCorrect
                                color: resultRow.isCorrect ? TamselTheme.tms.accent : TamselTheme.tms.textSecondary
                                wrapMode: Text.Wrap
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Accessible.role: Accessible.StaticText
                            Accessible.name: resultRow.label
                                + (resultRow.isCorrect && resultRow.isSelected ? ", your answer, correct answer"
                                   : resultRow.isCorrect ? ", correct answer"
                                   : resultRow.isSelected ? ", your answer, wrong" : "")
                        }
                    }
                }
            }
        }
    }
}
