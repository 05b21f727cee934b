import QtQuick
import Tamsel

// The frame every question view shares: it scrolls when its content is
// taller than the space it has (and keeps the focused control in view), and
// knows the width it lays out in.
ScrollPage {
    id: pane

    property questionRef question
    property bool answered: false
    property real availableWidth: width
    // Inputs only some kinds use; every view takes them so the question
    // view can hand them to whichever it shows.
    property var selectedIndex: undefined
    property bool compact: false
    property bool heightBounded: false
    // Options only record a choice, shown as a radio mark; nothing is judged.
    property bool choosing: false
    // Where the view's cues go; the host hands on its own.
    property FeedbackService feedback: null
    // Where the view's shuffles draw from; the host hands on its own.
    property RandomLink random: null
    readonly property bool wide: availableWidth > 600
    // The question's heading; focus goes there when a new question shows.
    property Item heading: null
    default property alias content: body.data
    property alias body: body

    // What the player gave (a givenAnswer); the question view has it judged.
    signal answerReported(var answer)

    contentWidth: width
    contentHeight: body.implicitHeight
    implicitHeight: body.implicitHeight
    implicitWidth: 360
    interactive: contentHeight > height + 1

    Column {
        id: body
        width: pane.width
        topPadding: TamselTheme.metrics.spacingL
        bottomPadding: TamselTheme.metrics.spacingL
        spacing: TamselTheme.metrics.spacingM
    }
}
