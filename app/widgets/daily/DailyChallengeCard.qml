import QtQuick
import Tamsel

// Today's daily challenge: loading, not available (with "Try again"), the
// answerable question with its community result, or the completed card.
Item {
    id: card
    objectName: "dailyChallengeCard"
    property bool compact: false
    property SnackBarQueue snacks: null
    readonly property alias cardState: daily
    implicitHeight: daily.view === "loading" ? 96
                    : daily.view === "completed" ? done.height : body.implicitHeight
    implicitWidth: 360

    DailyChallengeCardState {
        id: daily
        objectName: "dailyState"
    }
    // Loads after the first frame: it may read the whole bank and ask the server.
    AfterFirstFrame {
        gate: daily.firstFrame
        onReady: daily.reload()
    }

    CircularProgress {
        objectName: "dailyLoading"
        visible: daily.view === "loading"
        width: 24
        height: 24
        anchors.horizontalCenter: parent.horizontalCenter
        y: card.compact ? 0 : (card.height - height) / 2
        Accessible.name: "Loading today's challenge"
    }

    // Completed: a card of its own, tinted.
    Rectangle {
        id: done
        objectName: "dailyCompleted"
        visible: daily.view === "completed"
        width: card.width
        height: doneRow.implicitHeight + 2 * TamselTheme.metrics.paddingCard
        radius: TamselTheme.metrics.radiusCard
        color: Qt.alpha(TamselTheme.tms.track, 80 / 255)
        border.width: 1
        border.color: Qt.alpha(TamselTheme.tms.accentSoft, 60 / 255)
        Row {
            id: doneRow
            x: TamselTheme.metrics.paddingCard
            y: TamselTheme.metrics.paddingCard
            width: parent.width - 2 * x
            spacing: TamselTheme.metrics.spacingM
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "check_circle"
                size: 32
                color: TamselTheme.tms.accent
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                TamselText {
                    role: TamselText.Subtitle
                    strong: true
                    color: TamselTheme.tms.text
                    text: "Daily challenge done!"
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                TamselText {
                    objectName: "dailyCompletedLine"
                    color: TamselTheme.tms.textSecondary
                    text: daily.completedLine
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }

    TamselCard {
        id: body
        width: card.width
        visible: daily.view === "unavailable" || daily.view === "available"

        // Not available
        Column {
            objectName: "dailyUnavailable"
            visible: daily.view === "unavailable"
            width: parent.width
            spacing: TamselTheme.metrics.spacingS
            Icon {
                name: "cloud_off"
                color: TamselTheme.tms.textSecondary
            }
            TamselText {
                width: parent.width
                role: TamselText.Subtitle
                strong: true
                wrapMode: Text.WordWrap
                text: "Today's challenge isn't available"
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            TamselText {
                width: parent.width
                wrapMode: Text.WordWrap
                color: TamselTheme.tms.textSecondary
                text: "It needs a connection to load. Every other quiz in the app still works offline."
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            TamselButton {
                objectName: "dailyTryAgain"
                variant: TamselButton.Text
                iconName: "refresh"
                text: "Try again"
                Accessible.name: text
                onClicked: daily.reload()
            }
        }

        // Answerable
        Column {
            objectName: "dailyAvailable"
            visible: daily.view === "available"
            width: parent.width
            spacing: TamselTheme.metrics.spacingM
            Row {
                spacing: TamselTheme.metrics.spacingS
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "calendar_today"
                    size: 18
                    color: TamselTheme.tms.accent
                }
                TamselText {
                    objectName: "dailyCaption"
                    anchors.verticalCenter: parent.verticalCenter
                    role: TamselText.Caption
                    strong: true
                    color: TamselTheme.tms.accent
                    text: daily.practice ? "DAILY PRACTICE" : "DAILY CHALLENGE"
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
            }
            TamselText {
                objectName: "dailyPracticeNote"
                width: parent.width
                visible: daily.practice
                wrapMode: Text.WordWrap
                role: TamselText.Caption
                color: TamselTheme.tms.textSecondary
                text: "Offline practice from the quiz library. Community results are unavailable."
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            QuestionView {
                objectName: "dailyQuestion"
                width: parent.width
                question: daily.question
                answered: daily.answered
                selectedIndex: daily.selectedIndex
                compact: card.compact
                feedback: daily.feedback
                random: daily.random
                onAnswerReported: (outcome) => daily.answer(outcome)
            }
            // Compact: the explanation and the community result side by side (3 : 2).
            Grid {
                id: afterAnswer
                visible: daily.answered
                width: parent.width
                columns: card.compact ? 2 : 1
                columnSpacing: TamselTheme.metrics.spacingM
                rowSpacing: TamselTheme.metrics.spacingM
                readonly property real firstWidth: card.compact ? (width - columnSpacing) * 3 / 5 : width
                readonly property real secondWidth: card.compact ? (width - columnSpacing) * 2 / 5 : width
                TamselText {
                    objectName: "dailyExplanation"
                    width: afterAnswer.firstWidth
                    wrapMode: Text.WordWrap
                    font.italic: true
                    text: daily.explanation
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Item {
                    width: afterAnswer.secondWidth
                    implicitHeight: daily.loadingStats ? fetching.implicitHeight : communityBox.height
                    Row {
                        id: fetching
                        objectName: "dailyFetchingStats"
                        visible: daily.loadingStats
                        spacing: TamselTheme.metrics.spacingS
                        CircularProgress { width: 16; height: 16; Accessible.name: "Fetching stats…" }
                        TamselText { text: "Fetching stats…"; color: TamselTheme.tms.textSecondary }
                    }
                    Rectangle {
                        id: communityBox
                        objectName: "dailyCommunity"
                        visible: !daily.loadingStats
                        width: parent.width
                        height: community.implicitHeight + 2 * TamselTheme.metrics.spacingM
                        radius: TamselTheme.metrics.radiusM
                        color: Qt.alpha(TamselTheme.tms.track, 120 / 255)
                        border.width: 1
                        border.color: Qt.alpha(TamselTheme.tms.accentSoft, 60 / 255)
                        Column {
                            id: community
                            x: TamselTheme.metrics.spacingM
                            y: TamselTheme.metrics.spacingM
                            width: parent.width - 2 * x
                            spacing: card.compact ? TamselTheme.metrics.spacingXSPlus : TamselTheme.metrics.spacingSPlus
                            TamselText {
                                objectName: "dailyCommunityLine"
                                width: parent.width
                                wrapMode: Text.WordWrap
                                strong: true
                                text: daily.communityLine
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                            TamselButton {
                                objectName: "dailySource"
                                visible: daily.sourceUrl !== ""
                                variant: TamselButton.Outlined
                                iconName: "open_in_new"
                                text: card.compact ? "Source" : "Read the source"
                                Accessible.name: text
                                Accessible.description: "Opens in your browser"
                                onClicked: daily.openSource()
                            }
                        }
                    }
                }
            }
            QuestionFeedbackRow {
                visible: daily.answered
                width: parent.width
                questionId: daily.question.idNumber
                quizType: "daily"
                compact: card.compact
                snacks: card.snacks
            }
            Row {
                visible: daily.answered
                spacing: TamselTheme.metrics.spacingS
                TamselButton {
                    objectName: "dailyShare"
                    variant: TamselButton.Text
                    iconName: "share"
                    text: "Share"
                    Accessible.name: text
                    onClicked: daily.share()
                }
                TamselButton {
                    objectName: "dailyDone"
                    variant: TamselButton.Filled
                    text: "Done"
                    Accessible.name: text
                    onClicked: daily.done()
                }
            }
        }
    }
}
