import QtQuick
import Tamsel

// The one surface that a mouse, a keyboard and a screen reader press alike:
// a tile, option, chip, row or card. Tab reaches it in the order it stands,
// Space and Enter press it, it draws the theme's focus ring while focused, and
// the screen reader's press action does exactly what a click does.
Rectangle {
    id: surface

    // False once the surface only shows something (an answered option):
    // it leaves the Tab chain and offers no press.
    property bool interactive: true
    readonly property bool down: tap.pressed || keyHeld
    readonly property bool hovered: tap.containsMouse
    // The clear space between the surface's edge and its ring; a negative
    // gap draws the ring inside, where the room outside is clipped.
    property real ringGap: TamselTheme.metrics.spacingXXS
    // A page that turns dark for a moment (a verdict) lights its ring.
    property color ringColor: TamselTheme.tms.focusRing
    property bool keyHeld: false

    signal activated()

    function press() {
        if (surface.interactive && surface.enabled)
            surface.activated()
    }

    color: "transparent"
    // Set here, not bound: Qt keeps the focused item in the Tab chain, so a
    // surface that stops taking presses while focused first hands its focus
    // to its parent.
    function syncTabStop() {
        const stop = surface.interactive && surface.enabled
        if (!stop && surface.activeFocus && surface.parent)
            surface.parent.forceActiveFocus(Qt.OtherFocusReason)
        surface.activeFocusOnTab = stop
    }
    onInteractiveChanged: syncTabStop()
    onEnabledChanged: syncTabStop()
    Component.onCompleted: syncTabStop()
    Accessible.role: Accessible.Button
    Accessible.focusable: interactive && enabled
    Accessible.focused: activeFocus
    // The screen reader's press, found by name: a handler on Accessible
    // would list "Press" a second time. A surface read as a radio button or
    // check box (a choice) toggles by pressing too.
    function accessiblePressAction() { surface.press() }
    function accessibleToggleAction() { surface.press() }

    onActiveFocusChanged: if (!activeFocus) keyHeld = false
    Keys.onPressed: (event) => {
        if (!surface.interactive || !(event.key === Qt.Key_Space || event.key === Qt.Key_Return
                                      || event.key === Qt.Key_Enter))
            return
        event.accepted = true
        if (!event.isAutoRepeat)
            surface.keyHeld = true
    }
    Keys.onReleased: (event) => {
        if (!(event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter))
            return
        event.accepted = true
        if (event.isAutoRepeat || !surface.keyHeld)
            return
        surface.keyHeld = false
        surface.press()
    }

    MouseArea {
        id: tap
        objectName: "tapArea"
        anchors.fill: parent
        enabled: surface.interactive
        hoverEnabled: true
        cursorShape: surface.interactive ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: surface.press()
    }

    FocusRing {
        visible: surface.activeFocus
        gap: surface.ringGap
        innerRadius: surface.radius
        border.color: surface.ringColor
    }
}
