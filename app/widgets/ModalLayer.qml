import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Tamsel

// What every dialog and sheet of the app shares: it is modal. When it opens,
// focus moves to its first control (a click opened it or a key, Return and
// Space then work at once); Tab and Shift+Tab stay inside; keys reach nothing
// behind it, and focus that something behind takes while it is open comes
// back; Escape closes it and nothing else; on close, focus goes back to the
// control that opened it. While it is open, what lies behind it (the page
// and any layer below) is disabled, so a screen reader's actions reach
// nothing there either.
Popup {
    id: layer
    // What had focus when the layer opened; it gets it back on close.
    property Item opener: null
    // How the opener got its focus: a control reached by Tab shows its ring
    // again when focus comes back.
    property int openerReason: Qt.PopupFocusReason
    // The control inside that had focus last: where focus comes back to.
    property Item lastInside: null
    // What this layer disabled, to enable again when it closes; what was
    // disabled already stays so.
    property var covered: []

    parent: T.Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    T.Overlay.modal: Rectangle { color: TamselTheme.tms.scrim }

    onAboutToShow: {
        const window = layer.parent ? layer.parent.Window.window : null
        layer.opener = window ? window.activeFocusItem : null
        const control = layer.opener as T.Control
        layer.openerReason = control ? control.focusReason : Qt.PopupFocusReason
        layer.lastInside = null
        layer.cover()
    }
    onOpened: layer.focusFirst()
    // At once, not after the closing transition: the action that closed the
    // layer may go on with what was behind it.
    onAboutToHide: layer.uncover()
    // A layer that goes with its page while open never hides.
    Component.onDestruction: layer.uncover()
    onClosed: {
        const opener = layer.opener
        layer.opener = null
        layer.lastInside = null
        if (opener && opener.visible)
            opener.forceActiveFocus(layer.openerReason)
    }

    // Disables the window's other content (the page) and the layers open
    // beneath, each as it stands now.
    function cover() {
        const overlay = layer.parent
        const scene = overlay ? overlay.parent : null
        const own = layer.contentItem ? layer.contentItem.parent : null
        if (!scene)
            return
        const behind = []
        for (let i = 0; i < scene.children.length; ++i) {
            const item = scene.children[i]
            if (item !== overlay && item.enabled)
                behind.push(item)
        }
        for (let i = 0; i < overlay.children.length; ++i) {
            const item = overlay.children[i]
            if (item !== own && item.visible && item.enabled)
                behind.push(item)
        }
        for (let i = 0; i < behind.length; ++i)
            behind[i].enabled = false
        layer.covered = behind
    }
    function uncover() {
        const covered = layer.covered
        layer.covered = []
        for (let i = 0; i < covered.length; ++i) {
            if (covered[i])
                covered[i].enabled = true
        }
    }

    // Moves focus to the first control inside, or to the layer itself when
    // it holds none.
    function focusFirst() {
        const first = layer.contentItem ? layer.contentItem.nextItemInFocusChain(true) : null
        if (first && layer.holds(first))
            first.forceActiveFocus(Qt.TabFocusReason)
        else
            layer.forceActiveFocus(Qt.PopupFocusReason)
    }

    // True when `item` stands inside the layer's content.
    function holds(item) {
        for (let p = item; p; p = p.parent) {
            if (p === layer.contentItem)
                return true
        }
        return false
    }

    // True when `item` stands in some popup (this one or one above it).
    function inOverlay(item) {
        for (let p = item; p; p = p.parent) {
            if (p === layer.parent)
                return true
        }
        return false
    }

    // A page beneath that takes focus while the layer is open (a page that
    // finished loading, a timer) would take the keys with it.
    Connections {
        target: layer.opened && layer.parent ? layer.parent.Window.window : null
        function onActiveFocusItemChanged() {
            const window = layer.parent.Window.window
            const focused = window ? window.activeFocusItem : null
            if (focused && layer.holds(focused)) {
                layer.lastInside = focused
            } else if (focused && !layer.inOverlay(focused)) {
                if (layer.lastInside && layer.lastInside.visible && layer.holds(layer.lastInside))
                    layer.lastInside.forceActiveFocus(Qt.PopupFocusReason)
                else
                    layer.focusFirst()
            }
        }
    }
}
