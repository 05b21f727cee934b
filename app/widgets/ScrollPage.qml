import QtQuick
import Tamsel

// A vertically scrolling page. The focused item inside it is scrolled into
// view, and the page scrolls with Page Up/Down, the arrows, Home and End
// (a page with nothing focusable inside sets `takesFocus` so Tab reaches it).
Flickable {
    id: page

    // A step of the arrow keys.
    property real keyStep: TamselTheme.metrics.touchTarget
    // Room kept above and below an item scrolled into view.
    property real revealMargin: TamselTheme.metrics.spacingM
    readonly property bool scrollable: contentHeight > height + 0.5
    readonly property real maxContentY: Math.max(originY, originY + contentHeight - height)

    // For pages of text only: Tab stops on the page itself while it scrolls.
    property bool takesFocus: false

    clip: true
    activeFocusOnTab: takesFocus && scrollable
    Accessible.role: Accessible.Pane
    Accessible.focusable: activeFocusOnTab
    // A pane for the screen reader only where Tab stops on it; otherwise its
    // content stands directly in the page.
    Accessible.ignored: !activeFocusOnTab
    flickableDirection: Flickable.VerticalFlick
    boundsBehavior: Flickable.StopAtBounds

    function scrollTo(y) {
        page.contentY = Math.max(page.originY, Math.min(page.maxContentY, y))
    }

    // Brings `item` (a descendant) fully into view, or its top when taller.
    function reveal(item) {
        let p = item
        while (p && p !== page.contentItem)
            p = p.parent
        if (!p || item === page.contentItem)
            return
        const r = item.mapToItem(page.contentItem, 0, 0, item.width, item.height)
        if (r.y < page.contentY + page.revealMargin || r.height + 2 * page.revealMargin > page.height)
            scrollTo(r.y - page.revealMargin)
        else if (r.y + r.height > page.contentY + page.height - page.revealMargin)
            scrollTo(r.y + r.height + page.revealMargin - page.height)
    }

    Rectangle {
        parent: page
        visible: page.activeFocus
        anchors.fill: parent
        z: 1000
        color: "transparent"
        border.width: TamselTheme.metrics.focusRingWidth
        border.color: TamselTheme.tms.focusRing
    }

    Connections {
        target: page.Window.window
        function onActiveFocusItemChanged() {
            const item = page.Window.activeFocusItem
            if (item && item !== page)
                page.reveal(item)
        }
    }

    Keys.onPressed: (event) => {
        if (!page.scrollable || event.modifiers & (Qt.ControlModifier | Qt.AltModifier))
            return
        switch (event.key) {
        case Qt.Key_PageDown: page.scrollTo(page.contentY + page.height * 0.9); break
        case Qt.Key_PageUp: page.scrollTo(page.contentY - page.height * 0.9); break
        case Qt.Key_Down: page.scrollTo(page.contentY + page.keyStep); break
        case Qt.Key_Up: page.scrollTo(page.contentY - page.keyStep); break
        case Qt.Key_Home: page.scrollTo(page.originY); break
        case Qt.Key_End: page.scrollTo(page.maxContentY); break
        default: return
        }
        event.accepted = true
    }
}
