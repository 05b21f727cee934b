import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// The page stack behind a Navigator. Pages reach it as StackView.view.navigator.
StackView {
    id: stack
    property Navigator navigator: Navigator {}

    onDepthChanged: navigator.syncDepth(depth)

    Connections {
        target: stack.navigator
        function onPushRequested(page, properties) { stack.push(page, properties) }
        function onPopRequested() { stack.pop() }
        function onPopToRootRequested() { stack.pop(null) }
    }
}
