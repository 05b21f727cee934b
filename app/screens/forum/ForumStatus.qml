pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// Progress, errors, notices, local-data warnings and the unresolved requests
// of the signed-in account.
Column {
    id: status
    required property ForumScreenBase screen
    spacing: TamselTheme.metrics.spacingS

    ProgressBar {
        objectName: "forumWorking"
        width: parent.width
        visible: status.screen.busy || status.screen.readerBusy
        indeterminate: true
        Accessible.name: "Working with the forum"
    }
    Repeater {
        model: status.screen.statusTexts
        TamselText {
            required property string modelData
            width: status.width
            wrapMode: Text.WordWrap
            color: TamselTheme.tms.textSecondary
            text: modelData
            // Qt 6.4 has no live regions: an alert is announced.
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
    }
    Repeater {
        model: status.screen.pendingRequests
        TamselCard {
            id: card
            required property string requestId
            required property string heading
            required property bool canCheck
            width: status.width
            Column {
                width: parent.width
                spacing: TamselTheme.metrics.spacingS
                TamselText {
                    width: parent.width
                    role: TamselText.Label
                    wrapMode: Text.WordWrap
                    text: card.heading
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                TamselText {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: "The result isn’t confirmed yet. Check before sending again."
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Flow {
                    width: parent.width
                    spacing: TamselTheme.metrics.spacingS
                    TamselButton {
                        objectName: "forumCheckStatus"
                        text: "Check status"
                        enabled: card.canCheck
                        Accessible.description: enabled ? "" : "Not available yet"
                        onClicked: status.screen.checkStatus(card.requestId)
                    }
                    TamselButton {
                        variant: TamselButton.Text
                        iconName: "content_copy"
                        text: "Copy request reference"
                        onClicked: status.screen.copyReference(card.requestId)
                    }
                }
            }
        }
    }
    TamselText {
        width: parent.width
        visible: status.screen.otherAccountRequests
        wrapMode: Text.WordWrap
        text: "Saved unresolved requests for another account remain on this device. Only that account can check their receipts."
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
