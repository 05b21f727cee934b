import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Tamsel

// A modal sheet that rises from the bottom of the window.
Popup {
    id: popup
    default property alias content: surface.content
    // Made here, not inside contentItem: that property is deferred, and an
    // id in a deferred object would be created at once anyway.
    readonly property SheetSurface sheet: SheetSurface { id: surface }

    parent: T.Overlay.overlay
    width: parent ? Math.min(parent.width, TamselTheme.metrics.sheetMaxWidth) : 400
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    modal: true
    dim: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    T.Overlay.modal: Rectangle { color: TamselTheme.tms.scrim }
    background: Item {}
    contentItem: popup.sheet

    enter: Transition {
        NumberAnimation { property: "y"; from: popup.parent ? popup.parent.height : 0
            duration: TamselTheme.animationsEnabled ? 220 : 0; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: TamselTheme.animationsEnabled ? 150 : 0 }
    }
}
