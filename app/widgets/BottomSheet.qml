import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// A modal sheet that rises from the bottom of the window. It is a dialog
// named by `title`, and modal as every layer is (ModalLayer): focus moves in
// when it opens, Tab stays inside, Escape or a press outside closes it, and
// focus goes back to what opened it.
ModalLayer {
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

    width: parent ? Math.min(parent.width, TamselTheme.metrics.sheetMaxWidth) : 400
    // Bound, not left to the popup: an open popup keeps the height it opened
    // with when its content grows later (texts that arrive after the request).
    height: implicitHeight
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Item {}
    contentItem: popup.sheet

    onOpened: {
        // The rise leaves y where it ended; a sheet whose text wraps taller
        // after that must still sit on the window's bottom edge.
        popup.y = Qt.binding(() => popup.parent ? popup.parent.height - popup.height : 0)
    }

    enter: Transition {
        NumberAnimation { property: "y"; from: popup.parent ? popup.parent.height : 0
            duration: TamselTheme.animationsEnabled ? 220 * TamselTheme.durationScale : 0; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: TamselTheme.animationsEnabled ? 150 * TamselTheme.durationScale : 0 }
    }
}
