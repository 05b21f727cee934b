import QtQuick
import Tamsel

// Tells the player, once, that the saved progress could not be read: where
// the unreadable file was kept, or why the file could not be used at all and
// that this session is not kept. Escape or "OK" closes it.
ModalLayer {
    id: notice
    objectName: "damagedPreferencesNotice"
    // Where the damaged file was kept; empty: nothing to tell.
    property string copyPath: ""
    // A file that could not be read or written at all, and why; empty: none.
    property string unreadablePath: ""
    property string unreadableReason: ""

    DamagedPreferencesNoticeState {
        id: noticeState
        copyPath: notice.copyPath
        unreadablePath: notice.unreadablePath
        unreadableReason: notice.unreadableReason
        onPendingChanged: notice.follow()
    }

    function follow() {
        if (noticeState.pending)
            open()
        else
            close()
    }

    Component.onCompleted: follow()
    onClosed: noticeState.dismiss()

    width: Math.min(parent ? parent.width - 2 * TamselTheme.metrics.spacingXL : 420, 420)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    padding: TamselTheme.metrics.spacingXL

    background: Rectangle {
        radius: TamselTheme.metrics.radiusL
        color: TamselTheme.tms.surface
        border.width: 1
        border.color: TamselTheme.tms.cardBorder
        Accessible.role: Accessible.Dialog
        Accessible.name: noticeTitle.text
    }

    Column {
        width: notice.availableWidth
        spacing: TamselTheme.metrics.spacingL
        TamselText {
            id: noticeTitle
            width: parent.width
            role: TamselText.Title
            wrapMode: Text.WordWrap
            text: "Saved progress could not be read"
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        TamselText {
            objectName: "damagedPreferencesMessage"
            width: parent.width
            wrapMode: Text.Wrap
            color: TamselTheme.tms.textSecondary
            text: noticeState.message
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        TamselButton {
            id: okButton
            objectName: "damagedPreferencesOk"
            anchors.right: parent.right
            variant: TamselButton.Text
            text: "OK"
            Accessible.name: text
            Keys.onReturnPressed: okButton.clicked()
            Keys.onEnterPressed: okButton.clicked()
            onClicked: notice.close()
        }
    }
}
