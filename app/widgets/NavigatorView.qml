import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// The page stack behind a Navigator. Pages reach it as StackView.view.navigator.
StackView {
    id: stack
    property Navigator navigator: Navigator {}

    onDepthChanged: navigator.syncDepth(depth)

    // The style's slides, their length scaled by the theme (property
    // animations: an animator of no length can leave a page where it began).
    readonly property int slideMs: 400 * TamselTheme.durationScale
    pushEnter: Transition {
        NumberAnimation { property: "x"; from: stack.width; to: 0; duration: stack.slideMs; easing.type: Easing.OutCubic }
    }
    pushExit: Transition {
        NumberAnimation { property: "x"; from: 0; to: -stack.width; duration: stack.slideMs; easing.type: Easing.OutCubic }
    }
    popEnter: Transition {
        NumberAnimation { property: "x"; from: -stack.width; to: 0; duration: stack.slideMs; easing.type: Easing.OutCubic }
    }
    popExit: Transition {
        NumberAnimation { property: "x"; from: 0; to: stack.width; duration: stack.slideMs; easing.type: Easing.OutCubic }
    }
    replaceEnter: Transition {
        NumberAnimation { property: "x"; from: stack.width; to: 0; duration: stack.slideMs; easing.type: Easing.OutCubic }
    }
    replaceExit: Transition {
        NumberAnimation { property: "x"; from: 0; to: -stack.width; duration: stack.slideMs; easing.type: Easing.OutCubic }
    }
    // Keys go to the page on top, so its back action reaches this stack.
    onCurrentItemChanged: if (currentItem) currentItem.forceActiveFocus()

    // The back action pops the page on top; on the first page it goes on to
    // whoever handles it further up.
    function handleBack(event) {
        if (stack.depth > 1 && !stack.busy) {
            stack.pop()
            event.accepted = true
        } else {
            event.accepted = false
        }
    }
    Keys.onBackPressed: function(event) { stack.handleBack(event) }
    Keys.onEscapePressed: function(event) { stack.handleBack(event) }

    Connections {
        target: stack.navigator
        function onPushRequested(page, properties) { stack.push(page, properties) }
        function onPopRequested() { stack.pop() }
        function onPopToRootRequested() { stack.pop(null) }
    }
}
