import QtQuick
import Tamsel

// "Was this question good?" with a thumb up and a thumb down; after a
// confirmed vote the thanks (and, for a newly recorded one, the e-mail link).
Item {
    id: row

    property real questionId: 0
    property string quizType: "standard"
    property bool compact: false
    // Where the row's messages go.
    property SnackBarQueue snacks: null
    readonly property alias rowState: rowState

    implicitWidth: 320
    implicitHeight: rowState.shown === QuestionFeedbackRowState.Thumbs ? thumbs.implicitHeight
                  : rowState.shown === QuestionFeedbackRowState.Thanks ? thanks.implicitHeight : 0

    QuestionFeedbackRowState {
        id: rowState
        objectName: "feedbackRowState"
        questionId: row.questionId
        quizType: row.quizType
        onSnackRequested: (message, durationMs) => { if (row.snacks) row.snacks.show(message, "", durationMs) }
    }
    Component.onCompleted: rowState.start()

    Column {
        id: thumbs
        visible: rowState.shown === QuestionFeedbackRowState.Thumbs
        width: parent.width
        spacing: TamselTheme.metrics.spacingXS

        Row {
            id: line
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: TamselTheme.metrics.spacingS
            TamselText {
                id: prompt
                objectName: "feedbackPrompt"
                anchors.verticalCenter: parent.verticalCenter
                width: row.compact ? Math.min(implicitWidth, row.width - 2 * 56) : implicitWidth
                text: row.compact ? "Good question?" : "Was this question good?"
                font.pixelSize: Math.round((row.compact ? TamselTheme.metrics.fontSmall : TamselTheme.metrics.fontCaption) * TextScale.scale)
                elide: Text.ElideRight
                maximumLineCount: 1
                color: TamselTheme.withAlpha(TamselTheme.tms.textSecondary, 200)
            }
            ThumbButton {
                objectName: "thumbUp"
                iconName: "thumb_up_off_alt"
                tip: "Good question"
                tint: TamselTheme.tms.accent
                compact: row.compact
                enabled: !rowState.sending
                onClicked: rowState.vote("up")
            }
            ThumbButton {
                objectName: "thumbDown"
                iconName: "thumb_down_off_alt"
                tip: "Needs work"
                tint: TamselTheme.tms.textSecondary
                compact: row.compact
                enabled: !rowState.sending
                onClicked: rowState.vote("down")
            }
        }
        TamselText {
            objectName: "feedbackStatus"
            width: parent.width
            visible: text !== ""
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            role: TamselText.Caption
            color: TamselTheme.tms.textSecondary
            text: rowState.statusText
            // Read out when it changes.
            Accessible.role: Accessible.AlertMessage
        }
    }

    Column {
        id: thanks
        visible: rowState.shown === QuestionFeedbackRowState.Thanks
        width: parent.width
        spacing: TamselTheme.metrics.spacingXXS
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: TamselTheme.metrics.spacingXSPlus
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "check_circle"
                size: 16
                color: TamselTheme.tms.accent
            }
            TamselText {
                objectName: "feedbackThanks"
                anchors.verticalCenter: parent.verticalCenter
                role: TamselText.Caption
                text: rowState.confirmedText
                color: TamselTheme.tms.textSecondary
                Accessible.role: Accessible.AlertMessage
            }
        }
        TamselButton {
            id: details
            objectName: "feedbackDetails"
            visible: rowState.detailsRating !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            variant: TamselButton.Text
            text: "Tell us more (optional)"
            enabled: !rowState.openingDetails
            Accessible.name: text
            contentItem: Row {
                spacing: TamselTheme.metrics.spacingXSPlus
                Item {
                    width: 15
                    height: 15
                    anchors.verticalCenter: parent.verticalCenter
                    Icon {
                        anchors.centerIn: parent
                        visible: !rowState.openingDetails
                        name: "chat_bubble_outline"
                        size: 15
                        color: TamselTheme.tms.buttonInk
                    }
                    TamselBusyIndicator {
                        anchors.centerIn: parent
                        visible: rowState.openingDetails
                        running: visible
                        width: 14
                        height: 14
                    }
                }
                TamselText {
                    anchors.verticalCenter: parent.verticalCenter
                    role: TamselText.Label
                    text: details.text
                    color: TamselTheme.tms.buttonInk
                }
            }
            onClicked: rowState.openDetails()
        }
    }
}
