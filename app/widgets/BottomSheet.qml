import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Tamsel

// A modal sheet that rises from the bottom of the window. It is a dialog:
// named by `title`, focus moves to its first control when it opens, Tab stays
// inside it, Escape closes it, and focus goes back to what opened it.
Popup {
    id: popup
    default property alias content: surface.content
    // The dialog's name for a screen reader.
    property string title
    // Made here, not inside contentItem: that property is deferred, and an
    // id in a deferred object would be created at once anyway.
    readonly property SheetSurface sheet: SheetSurface {
        id: surface
        Accessible.role: Accessible.Dialog
        Accessible.name: popup.title
    }
    // What had focus when the sheet opened; it gets it back on close.
    property Item opener: null
    // How the opener got its focus: a control reached by Tab shows its ring
    // again when focus comes back.
    property int openerReason: Qt.PopupFocusReason

    parent: T.Overlay.overlay
    width: parent ? Math.min(parent.width, TamselTheme.metrics.sheetMaxWidth) : 400
    // Bound, not left to the popup: an open popup keeps the height it opened
    // with when its content grows later (texts that arrive after the request).
    height: implicitHeight
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    modal: true
    dim: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    T.Overlay.modal: Rectangle { color: TamselTheme.tms.scrim }
    background: Item {}
    contentItem: popup.sheet

    onAboutToShow: {
        const window = popup.parent ? popup.parent.Window.window : null
        popup.opener = window ? window.activeFocusItem : null
        const control = popup.opener as T.Control
        popup.openerReason = control ? control.focusReason : Qt.PopupFocusReason
    }
    onOpened: {
        // The rise leaves y where it ended; a sheet whose text wraps taller
        // after that must still sit on the window's bottom edge.
        popup.y = Qt.binding(() => popup.parent ? popup.parent.height - popup.height : 0)
        const first = surface.nextItemInFocusChain(true)
        if (first && popup.contains(first))
            first.forceActiveFocus(Qt.TabFocusReason)
        else
            surface.forceActiveFocus(Qt.PopupFocusReason)
    }
    onClosed: {
        if (popup.opener && popup.opener.visible)
            popup.opener.forceActiveFocus(popup.openerReason)
        popup.opener = null
    }

    // True when `item` stands inside the sheet.
    function contains(item) {
        for (let p = item; p; p = p.parent) {
            if (p === surface)
                return true
        }
        return false
    }

    enter: Transition {
        NumberAnimation { property: "y"; from: popup.parent ? popup.parent.height : 0
            duration: TamselTheme.animationsEnabled ? 220 * TamselTheme.durationScale : 0; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: TamselTheme.animationsEnabled ? 150 * TamselTheme.durationScale : 0 }
    }
}
