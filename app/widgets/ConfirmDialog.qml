import QtQuick
import Tamsel

// A dialog in the middle of the window: its title (the dialog's name and a
// heading), a message that scrolls when the window is short, and the
// buttons given as its content, right-aligned. Modal as every layer is
// (ModalLayer); Escape closes it, a press outside does not.
ModalLayer {
    id: dialog
    // The dialog's name for a screen reader, shown as its heading.
    property string title
    property string message
    default property alias buttons: buttonRow.data
    readonly property real room: parent ? parent.height - 2 * TamselTheme.metrics.spacingXL : 600

    // Made here, not inside contentItem: that property is deferred, and an
    // id in a deferred object would be created at once anyway.
    readonly property Column body: Column {
        id: body
        spacing: TamselTheme.metrics.spacingL
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.title

        TamselText {
            width: body.width
            role: TamselText.Title
            wrapMode: Text.WordWrap
            text: dialog.title
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Flickable {
            visible: dialog.message !== ""
            width: body.width
            height: Math.min(messageText.implicitHeight,
                             Math.max(TamselTheme.metrics.buttonHeight,
                                      dialog.room - dialog.topPadding - dialog.bottomPadding
                                      - 2 * body.spacing - buttonRow.height - 40))
            contentWidth: width
            contentHeight: messageText.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            TamselText {
                id: messageText
                width: body.width
                wrapMode: Text.WordWrap
                color: TamselTheme.tms.textSecondary
                text: dialog.message
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        Row {
            id: buttonRow
            anchors.right: parent ? parent.right : undefined
            spacing: TamselTheme.metrics.spacingS
        }
    }

    width: Math.min(parent ? parent.width - 2 * TamselTheme.metrics.spacingXL : 420, 420)
    height: Math.min(body.implicitHeight + topPadding + bottomPadding, room)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    padding: TamselTheme.metrics.spacingXL

    background: Rectangle {
        radius: TamselTheme.metrics.radiusL
        color: TamselTheme.tms.surface
        border.width: 1
        border.color: TamselTheme.tms.cardBorder
    }
    contentItem: dialog.body
}
