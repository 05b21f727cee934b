import QtQuick
import Tamsel

// One invitation slot: its status, expiry and activity, and what can be
// done with it.
TamselCard {
    id: card
    required property int slot
    required property string title
    required property string iconName
    required property string tone
    required property string expiryLine
    required property string activityLine
    required property string changeLabel
    required property bool revocable
    required property string code
    required property ReferralSlots referralSlots
    required property ReferralSharing sharing

    objectName: "referralSlot_" + slot
    highlighted: true
    // The status's colour: blue, amber, green, or the page's secondary ink.
    readonly property color toneColor: tone === "invited" ? "#1976D2"
                                     : tone === "joined" ? "#FF8F00"
                                     : tone === "qualified" ? "#388E3C"
                                     : TamselTheme.tms.textSecondary

    Row {
        width: parent.width
        spacing: TamselTheme.metrics.spacingS
        Icon {
            objectName: "referralSlotIcon_" + card.slot
            name: card.iconName
            color: card.toneColor
            anchors.verticalCenter: parent.verticalCenter
        }
        TamselText {
            objectName: "referralSlotTitle_" + card.slot
            width: parent.width - TamselTheme.metrics.iconSize - parent.spacing
            role: TamselText.Title
            wrapMode: Text.WordWrap
            text: card.title
            anchors.verticalCenter: parent.verticalCenter
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }
    TamselText {
        visible: card.expiryLine !== ""
        width: parent.width
        wrapMode: Text.WordWrap
        color: TamselTheme.tms.textSecondary
        text: card.expiryLine
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    TamselText {
        visible: card.activityLine !== ""
        width: parent.width
        wrapMode: Text.WordWrap
        color: TamselTheme.tms.textSecondary
        text: card.activityLine
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Flow {
        width: parent.width
        spacing: TamselTheme.metrics.spacingS
        TamselButton {
            objectName: "referralSlotChange_" + card.slot
            visible: card.changeLabel !== ""
            enabled: !card.referralSlots.locked
            variant: TamselButton.Text
            text: card.changeLabel
            Accessible.name: text + ", slot " + card.slot
            onClicked: card.referralSlots.change(card.slot)
        }
        TamselButton {
            objectName: "referralSlotRevoke_" + card.slot
            visible: card.revocable
            enabled: !card.referralSlots.locked
            variant: TamselButton.Text
            text: "Revoke invitation"
            Accessible.name: text + ", slot " + card.slot
            onClicked: card.referralSlots.revoke(card.slot)
        }
        TamselButton {
            objectName: "referralSlotCopy_" + card.slot
            visible: card.code !== ""
            variant: TamselButton.Outlined
            iconName: "content_copy"
            text: "Copy invitation code"
            Accessible.name: text + ", slot " + card.slot
            onClicked: card.sharing.copy(card.code)
        }
        TamselButton {
            id: shareButton
            objectName: "referralSlotShare_" + card.slot
            visible: card.code !== ""
            variant: TamselButton.Outlined
            iconName: "share"
            text: "Share invitation"
            Accessible.name: text + ", slot " + card.slot
            onClicked: {
                // The sheet is anchored at the button itself.
                const corner = shareButton.mapToItem(null, 0, 0)
                card.sharing.share(card.code, Qt.rect(corner.x, corner.y, shareButton.width, shareButton.height))
            }
        }
    }
}
