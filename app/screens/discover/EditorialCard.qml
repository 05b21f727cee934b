import QtQuick
import Tamsel

// A story of the Discover list: its kind, title, summary, byline, source,
// rights and correction lines and the link text; the whole card is one button.
Pressable {
    id: card
    required property string itemId
    required property string kindLabel
    required property string icon
    required property string title
    required property string summary
    required property string byline
    required property string sourceLine
    required property string rightsLine
    required property string correctionLine
    required property string linkText
    required property bool opensFact
    required property string targetId
    required property int targetRevision
    signal tapped()

    objectName: "storyCard_" + itemId
    implicitHeight: body.implicitHeight + 40
    radius: TamselTheme.metrics.radiusM
    color: card.down ? TamselTheme.withAlpha(TamselTheme.tms.accent, 40)
                     : card.hovered ? TamselTheme.tms.card : TamselTheme.tms.surface
    border.width: 1
    border.color: TamselTheme.tms.cardBorder
    Accessible.name: card.kindLabel + ": " + card.title
    Accessible.description: card.summary + " " + card.linkText
    onActivated: card.tapped()

    Column {
        id: body
        x: 20
        y: 20
        width: card.width - 40
        Row {
            spacing: TamselTheme.metrics.spacingSPlus
            Icon {
                name: card.icon
                size: 20
                color: TamselTheme.tms.accent
                anchors.verticalCenter: parent.verticalCenter
            }
            TamselText {
                role: TamselText.Label
                color: TamselTheme.tms.textSecondary
                text: card.kindLabel
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Item { width: 1; height: 12 }
        TamselText {
            width: parent.width
            role: TamselText.Title
            wrapMode: Text.WordWrap
            text: card.title
        }
        Item { width: 1; height: 8 }
        TamselText {
            width: parent.width
            wrapMode: Text.WordWrap
            text: card.summary
        }
        Item { width: 1; height: 12 }
        TamselText {
            width: parent.width
            role: TamselText.Caption
            color: TamselTheme.tms.textSecondary
            wrapMode: Text.WordWrap
            text: card.byline
        }
        Item { width: 1; height: 8; visible: card.sourceLine.length > 0 }
        TamselText {
            objectName: "storyCardSource"
            visible: card.sourceLine.length > 0
            width: parent.width
            role: TamselText.Caption
            color: TamselTheme.tms.textSecondary
            wrapMode: Text.WordWrap
            text: card.sourceLine
        }
        Item { width: 1; height: 8; visible: card.rightsLine.length > 0 }
        TamselText {
            objectName: "storyCardRights"
            visible: card.rightsLine.length > 0
            width: parent.width
            role: TamselText.Caption
            color: TamselTheme.tms.textSecondary
            wrapMode: Text.WordWrap
            text: card.rightsLine
        }
        Item { width: 1; height: 8; visible: card.correctionLine.length > 0 }
        TamselText {
            visible: card.correctionLine.length > 0
            width: parent.width
            role: TamselText.Caption
            wrapMode: Text.WordWrap
            text: card.correctionLine
        }
        Item { width: 1; height: 12 }
        TamselText {
            objectName: "storyCardLink"
            width: parent.width
            role: TamselText.Label
            color: TamselTheme.tms.buttonInk
            wrapMode: Text.WordWrap
            text: card.linkText
        }
    }
}
