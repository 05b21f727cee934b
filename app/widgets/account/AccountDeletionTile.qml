import QtQuick
import Tamsel

// The deletion controls of a signed-in account: "Finish deletion" while a
// request waits on this device, and the button that opens the identity
// provider's deletion page (after a confirmation).
Item {
    id: tile
    objectName: "accountDeletionTile"
    property alias flow: tileState.flow
    property alias snackBars: tileState.snackBars
    implicitHeight: column.implicitHeight
    implicitWidth: column.implicitWidth

    AccountDeletionTileState {
        id: tileState
        objectName: "accountDeletionTileState"
    }
    Component.onCompleted: tileState.start()

    Column {
        id: column
        width: tile.width
        spacing: TamselTheme.metrics.spacingS

        TamselButton {
            id: finishButton
            objectName: "finishDeletionButton"
            width: parent.width
            visible: tileState.pending
            variant: TamselButton.Filled
            enabled: !tileState.busy
            text: "Finish deletion"
            Accessible.name: text
            onClicked: tileState.finishDeletion()
            // Centred across the full width.
            contentItem: TamselText {
                role: TamselText.Label
                text: finishButton.text
                color: finishButton.foreground
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
        TamselButton {
            id: deleteButton
            objectName: "deleteAccountButton"
            width: parent.width
            variant: TamselButton.Text
            enabled: !tileState.busy && tileState.available
            text: tileState.pending ? "Open account page again" : "Delete account"
            Accessible.name: text
            onClicked: confirm.open()
            contentItem: TamselText {
                role: TamselText.Label
                text: deleteButton.text
                color: TamselTheme.tms.danger
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }

    // The confirmation; its text scrolls when the window is short.
    ConfirmDialog {
        id: confirm
        objectName: "deleteAccountDialog"
        title: "Delete your account?"
        message: "Your Tamsel sign-in is a Tovel account. You sign in again on its account page, which lists every service the account reaches and what each one keeps, before you confirm. When you come back to Tamsel, it removes the game account our server keeps for you. Quiz progress on this device stays until you remove the app."
        TamselButton {
            objectName: "deleteDialogCancel"
            variant: TamselButton.Text
            text: "Cancel"
            Accessible.name: text
            onClicked: confirm.close()
        }
        TamselButton {
            objectName: "deleteDialogOpenPage"
            variant: TamselButton.Text
            text: "Open account page"
            Accessible.name: text
            Accessible.description: "Opens in your browser"
            onClicked: {
                confirm.close()
                tileState.openAccountPage()
            }
        }
    }
}
