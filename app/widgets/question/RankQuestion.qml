pragma ComponentBehavior: Bound
import QtQuick
import Tamsel

// Put the items in order by dragging their handles (or moving the focused
// row by keys or by its actions), then reveal.
QuestionPane {
    id: root

    // Asks the row now at `index` to take focus (it follows a moved item).
    signal focusRowRequested(int index)

    function moveRow(from, step) {
        const to = from + step
        if (root.answered || to < 0 || to >= st.items.count)
            return
        st.dropAt(from, to)
        root.focusRowRequested(to)
    }

    readonly property alias viewState: st
    heading: title
    readonly property real inset: root.wide ? TamselTheme.metrics.spacingXXXL : TamselTheme.metrics.spacingL
    readonly property real rowSpacing: TamselTheme.metrics.spacingS


    RankQuestionState {
        id: st
        objectName: "rankState"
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
        visible: st.rankBy !== ""
        x: root.inset
        width: root.width - 2 * root.inset
        text: st.rankBy
        color: TamselTheme.tms.accent
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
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
    TamselText {
        objectName: "keyboardHint"
        visible: st.keyboardHint !== ""
        x: root.inset
        width: root.width - 2 * root.inset
        text: st.keyboardHint
        role: TamselText.Caption
        color: TamselTheme.tms.textSecondary
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    // The player's order, rows dragged by their handles.
    Column {
        id: list
        visible: !root.answered
        x: root.inset
        width: root.width - 2 * root.inset
        spacing: root.rowSpacing
        Repeater {
            model: st.items
            delegate: Item {
                id: slot
                required property int index
                required property int position
                required property string label
                objectName: "rankSlot_" + index
                width: list.width
                height: row.height
                z: handle.drag.active ? 10 : 0
                RankRow {
                    id: row
                    objectName: "rankRow_" + slot.index
                    width: slot.width
                    position: slot.position
                    label: slot.label
                    draggable: !root.answered
                    canMoveUp: !root.answered && slot.index > 0
                    canMoveDown: !root.answered && slot.index < st.items.count - 1
                    onMoveRequested: (step) => root.moveRow(slot.index, step)
                }
                Connections {
                    target: root
                    function onFocusRowRequested(index) {
                        if (index === slot.index)
                            row.forceActiveFocus(Qt.TabFocusReason)
                    }
                }
                MouseArea {
                    id: handle
                    objectName: "dragHandle_" + slot.index
                    width: 48
                    height: row.height
                    anchors.right: parent.right
                    y: row.y
                    enabled: !root.answered
                    drag.target: row
                    drag.axis: Drag.YAxis
                    drag.minimumY: -slot.y
                    drag.maximumY: list.height - slot.y - row.height
                    onReleased: {
                        const pitch = row.height + root.rowSpacing
                        const target = Math.max(0, Math.min(st.items.count - 1,
                                                            Math.round((slot.y + row.y) / pitch)))
                        row.y = 0
                        st.dropAt(slot.index, target)
                    }
                    Accessible.ignored: true
                }
            }
        }
    }

    // After the reveal: the correct order, each marked against the player's.
    Column {
        visible: root.answered
        x: root.inset
        width: root.width - 2 * root.inset
        spacing: root.rowSpacing
        Repeater {
            model: root.answered ? st.revealRows : null
            delegate: RankRow {
                required property int index
                required position
                required label
                required valueText
                required property bool inPlace
                objectName: "revealRow_" + index
                width: parent ? parent.width : 0
                verdict: inPlace
            }
        }
    }

    TamselButton {
        objectName: "revealButton"
        visible: !root.answered
        x: root.inset
        width: root.width - 2 * root.inset
        text: "Reveal answer"
        Accessible.name: text
        onClicked: st.reveal()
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
