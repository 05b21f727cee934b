import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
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
    Popup {
        id: confirm
        objectName: "deleteAccountDialog"
        parent: T.Overlay.overlay
        readonly property real room: parent ? parent.height - 2 * TamselTheme.metrics.spacingXL : 600
        width: Math.min(parent ? parent.width - 2 * TamselTheme.metrics.spacingXL : 420, 420)
        height: Math.min(dialogColumn.implicitHeight + topPadding + bottomPadding, room)
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? (parent.height - height) / 2 : 0
        modal: true
        padding: TamselTheme.metrics.spacingXL

        background: Rectangle {
            radius: TamselTheme.metrics.radiusL
            color: TamselTheme.tms.surface
            border.width: 1
            border.color: TamselTheme.tms.cardBorder
            Accessible.role: Accessible.Dialog
            Accessible.name: "Delete your account?"
        }

        Column {
            id: dialogColumn
            width: confirm.availableWidth
            spacing: TamselTheme.metrics.spacingL

            TamselText {
                width: parent.width
                role: TamselText.Title
                wrapMode: Text.WordWrap
                text: "Delete your account?"
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Flickable {
                width: parent.width
                height: Math.min(dialogText.implicitHeight,
                                 Math.max(TamselTheme.metrics.buttonHeight,
                                          confirm.room - confirm.topPadding - confirm.bottomPadding
                                          - 2 * dialogColumn.spacing - buttons.height - 40))
                contentWidth: width
                contentHeight: dialogText.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                TamselText {
                    id: dialogText
                    width: dialogColumn.width
                    wrapMode: Text.WordWrap
                    color: TamselTheme.tms.textSecondary
                    text: "Your Tamsel sign-in is a Tovel account. You sign in again on its account page, which lists every service the account reaches and what each one keeps, before you confirm. When you come back to Tamsel, it removes the game account our server keeps for you. Quiz progress on this device stays until you remove the app."
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Row {
                id: buttons
                anchors.right: parent.right
                spacing: TamselTheme.metrics.spacingS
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
                    onClicked: {
                        confirm.close()
                        tileState.openAccountPage()
                    }
                }
            }
        }
    }
}
