import QtQuick
import Tamsel

// One option of a room question: open until this player answers, then
// outlined by what it turned out to be, with a mark beside the right option
// and a wrong pick.
Pressable {
    id: option
    required property int optionIndex
    required property string text
    required property bool open
    required property int outlineSlot
    required property int outlineAlpha
    required property string description
    required property string mark
    signal chosen(int index)

    objectName: "room_answer_" + optionIndex
    height: Math.max(TamselTheme.metrics.buttonHeight, optionLabel.implicitHeight + 2 * TamselTheme.metrics.spacingM)
    radius: TamselTheme.metrics.radiusL
    interactive: open
    color: hovered && open ? TamselTheme.withAlpha(TamselTheme.tms.buttonInk, 24) : "transparent"
    border.width: mark !== "" ? 2 : 1.5
    border.color: TamselTheme.withAlpha(TamselTheme.tms.slot(outlineSlot), outlineAlpha)
    Accessible.name: text
    Accessible.description: description
    onActivated: option.chosen(option.optionIndex)

    TamselText {
        id: optionLabel
        anchors.left: parent.left
        anchors.right: markIcon.left
        anchors.leftMargin: TamselTheme.metrics.spacingL
        anchors.rightMargin: TamselTheme.metrics.spacingS
        anchors.verticalCenter: parent.verticalCenter
        role: TamselText.Label
        wrapMode: Text.WordWrap
        color: TamselTheme.tms.buttonInk
        text: option.text
        Accessible.ignored: true
    }
    Icon {
        id: markIcon
        anchors.right: parent.right
        anchors.rightMargin: TamselTheme.metrics.spacingL
        anchors.verticalCenter: parent.verticalCenter
        width: option.mark !== "" ? 20 : 0
        visible: option.mark !== ""
        name: option.mark
        size: 20
        // An outline colour can be too faint for a mark on the page; moved until it reads.
        color: TamselTheme.inkFor(TamselTheme.tms.slot(option.outlineSlot), TamselTheme.tms.background)
    }
}
