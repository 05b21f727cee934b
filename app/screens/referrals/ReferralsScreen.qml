pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// "Referrals": the three invitation slots with their codes, activity
// sharing, entering and accepting an invitation code, and the accepted
// invitation's five-question quiz.
Rectangle {
    id: page
    objectName: "referralsScreen"
    readonly property bool onStack: page.StackView.index > 0
    readonly property ReferralsScreenState screenState: referralState
    color: TamselTheme.tms.background
    Accessible.role: Accessible.Pane
    Accessible.name: "Referrals"

    ReferralsScreenState {
        id: referralState
        objectName: "referralsState"
    }
    Connections {
        target: referralState.prompt
        function onRequested() { prompt.open() }
    }
    Component.onCompleted: referralState.start()

    component Line: TamselText {
        width: parent ? parent.width : 0
        wrapMode: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    component Gap: Item {
        width: 1
        height: TamselTheme.metrics.spacingM
    }

    TamselAppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Referrals"
        showBack: page.onStack
        onBackClicked: page.StackView.view.pop()
    }

    ScrollPage {
        id: list
        objectName: "referralsList"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: column.implicitHeight + 2 * 20

        Column {
            id: column
            x: (list.width - width) / 2
            y: 20
            width: Math.min(list.width - 2 * 20, 760)
            spacing: TamselTheme.metrics.spacingS

            TamselText {
                objectName: "referralsHeadline"
                width: parent.width
                role: TamselText.Headline
                wrapMode: Text.WordWrap
                text: "Three invitations, shared curiosity"
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Line {
                objectName: "referralsIntroduction"
                color: TamselTheme.tms.textSecondary
                text: "Invite someone new to Tamsel. They complete a five-question quiz, then return on a later UTC day within 30 days. This is recognition only: it brings no score rewards."
            }
            Line {
                objectName: "referralsAccountLine"
                visible: text !== ""
                text: referralState.accountLine
            }
            TamselButton {
                objectName: "referralsSignIn"
                visible: referralState.accountMode === "signIn"
                enabled: !referralState.signingIn
                text: referralState.signingIn ? "Signing in…" : "Sign in or create account"
                Accessible.name: text
                onClicked: referralState.signIn()
            }
            Line {
                objectName: "referralsNotice"
                visible: text !== ""
                text: referralState.notice
                color: TamselTheme.tms.infoText
                Accessible.role: Accessible.AlertMessage
            }
            // Its room is kept while idle, so nothing below moves under the pointer.
            ProgressBar {
                objectName: "referralsLoading"
                width: parent.width
                indeterminate: true
                opacity: referralState.busy ? 1 : 0
                Accessible.ignored: !referralState.busy
                Accessible.role: Accessible.ProgressBar
                Accessible.name: "Loading referral status"
            }

            // The error area: a failure, or a change the server has not yet confirmed.
            Column {
                objectName: "referralsErrorArea"
                visible: referralState.showsErrorArea
                width: parent.width
                spacing: TamselTheme.metrics.spacingXS
                Line {
                    objectName: "referralsError"
                    text: referralState.errorLine
                    color: TamselTheme.tms.dangerText
                    Accessible.role: Accessible.AlertMessage
                }
                Line {
                    objectName: "referralsStale"
                    visible: referralState.showsStaleLine
                    color: TamselTheme.tms.textSecondary
                    text: "The last received state is shown. Refresh before starting another action."
                }
                Flow {
                    width: parent.width
                    spacing: TamselTheme.metrics.spacingS
                    TamselButton {
                        objectName: "referralsRetry"
                        variant: TamselButton.Text
                        enabled: !referralState.busy
                        text: referralState.retryLabel
                        Accessible.name: text
                        onClicked: referralState.retry()
                    }
                    TamselButton {
                        objectName: "referralsRefreshPending"
                        visible: referralState.pendingRequest
                        variant: TamselButton.Text
                        enabled: !referralState.busy
                        text: "Refresh status"
                        Accessible.name: text
                        onClicked: referralState.refresh()
                    }
                }
            }

            // The programme of the signed-in account.
            Column {
                objectName: "referralsProgramme"
                visible: referralState.showsProgramme
                width: parent.width
                spacing: TamselTheme.metrics.spacingM

                TamselButton {
                    objectName: "referralsLoad"
                    visible: referralState.showsLoadButton
                    variant: TamselButton.Text
                    text: "Load referral status"
                    Accessible.name: text
                    onClicked: referralState.refresh()
                }
                TamselText {
                    visible: referralState.hasSnapshot
                    width: parent.width
                    role: TamselText.Title
                    text: "Your invitations"
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Repeater {
                    model: referralState.referralSlots.rows
                    delegate: ReferralSlotCard {
                        width: column.width
                        referralSlots: referralState.referralSlots
                        sharing: referralState.sharing
                    }
                }
                SettingsSwitchRow {
                    id: activity
                    objectName: "referralsActivity"
                    visible: referralState.hasSnapshot
                    width: parent.width
                    enabled: !referralState.locked
                    title: "Share recorded activity with your inviter"
                    subtitle: "Optional. Your inviter can see whether you made a recorded referral visit during the past seven UTC days. No name or exact last-seen time is shown. Other app activity is not measured here."
                    checked: referralState.consent.activityOptIn
                    // The switch shows the controller's value; a flip asks for the other.
                    onCheckedChanged: {
                        if (checked !== referralState.consent.activityOptIn) {
                            referralState.consent.setActivity(checked)
                            checked = Qt.binding(() => referralState.consent.activityOptIn)
                        }
                    }
                }

                // The invitation this account accepted.
                Column {
                    objectName: "referralsReceived"
                    visible: referralState.quiz.showsReceived
                    width: parent.width
                    spacing: TamselTheme.metrics.spacingS
                    TamselText {
                        width: parent.width
                        role: TamselText.Title
                        text: "Your accepted invitation"
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Line {
                        objectName: "referralsReceivedStatus"
                        text: referralState.quiz.receivedStatus
                    }
                    Line {
                        objectName: "referralsRecorded"
                        visible: text !== ""
                        text: referralState.quiz.recordedLine
                    }
                    TamselButton {
                        objectName: "referralsStartQuiz"
                        visible: referralState.quiz.showsControls && !referralState.quiz.hasAttempt
                        enabled: !referralState.locked
                        text: "Start or resume quiz"
                        Accessible.name: text
                        onClicked: referralState.quiz.start()
                    }
                    Column {
                        objectName: "referralsQuiz"
                        visible: referralState.quiz.showsControls && referralState.quiz.hasAttempt
                        width: parent.width
                        spacing: TamselTheme.metrics.spacingM
                        Line {
                            text: "Answer all five questions to record your participation."
                        }
                        Line {
                            objectName: "referralsDeadline"
                            color: TamselTheme.tms.textSecondary
                            text: referralState.quiz.deadlineLine
                        }
                        Repeater {
                            model: referralState.quiz.questionRows
                            delegate: TamselCard {
                                id: questionCard
                                required property int position
                                required property string heading
                                required property questionRef question
                                required property var chosen
                                objectName: "referralsQuestion_" + position
                                width: column.width
                                highlighted: true
                                TamselText {
                                    width: parent.width
                                    role: TamselText.Label
                                    color: TamselTheme.tms.textSecondary
                                    text: questionCard.heading
                                    Accessible.role: Accessible.StaticText
                                    Accessible.name: text
                                }
                                QuestionView {
                                    objectName: "referralsQuestionView_" + questionCard.position
                                    width: parent.width
                                    height: implicitHeight
                                    compact: true
                                    choosing: true
                                    enabled: referralState.quiz.optionsEnabled
                                    question: questionCard.question
                                    selectedIndex: questionCard.chosen
                                    feedback: referralState.quiz.feedback
                                    onAnswerReported: (outcome) => {
                                        const picked = outcome.selectedIndex
                                        if (picked !== undefined && picked !== null)
                                            referralState.quiz.answer(questionCard.position, picked)
                                    }
                                }
                            }
                        }
                        Line {
                            objectName: "referralsExpired"
                            visible: referralState.quiz.attemptExpired
                            text: "This quiz has expired. Refresh to check your progress or start a new attempt."
                            Accessible.role: Accessible.AlertMessage
                        }
                        Flow {
                            width: parent.width
                            spacing: TamselTheme.metrics.spacingS
                            TamselButton {
                                objectName: "referralsSubmit"
                                enabled: referralState.quiz.canSubmit
                                text: "Submit five answers"
                                Accessible.name: text
                                onClicked: referralState.quiz.submit()
                            }
                            TamselButton {
                                objectName: "referralsStartAgain"
                                visible: referralState.quiz.attemptExpired
                                enabled: !referralState.locked
                                variant: TamselButton.Text
                                text: "Start another attempt"
                                Accessible.name: text
                                onClicked: referralState.quiz.start()
                            }
                        }
                    }
                }
                Line {
                    objectName: "referralsIneligible"
                    visible: referralState.showsIneligible
                    color: TamselTheme.tms.textSecondary
                    text: "This account cannot accept a new referral. Existing accounts and accounts with a previous accepted invitation are ineligible."
                }
            }

            Gap {}
            TamselText {
                width: parent.width
                role: TamselText.Title
                text: "Have an invitation code?"
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            TamselTextField {
                objectName: "referralsCodeField"
                width: parent.width
                spacing: TamselTheme.metrics.spacingS
                label: "Invitation code"
                hint: "Paste the 64-character code. Accepting always needs your confirmation."
                counterLimit: 64
                counterItem.objectName: "referralsCodeCounter"
                text: referralState.claim.codeText
                // A pasted code among words keeps just the code; otherwise what
                // is not a hexadecimal digit goes before the cut to 64, so a
                // pasted code with spaces still fits.
                inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase | Qt.ImhSensitiveData
                onTextEdited: {
                    const kept = referralState.claim.takeEdit(text)
                    if (kept !== text) {
                        const cursor = Math.min(cursorPosition, kept.length)
                        text = kept
                        cursorPosition = cursor
                    }
                }
            }
            Line {
                objectName: "referralsCodeNote"
                visible: text !== ""
                text: referralState.claim.codeNote
                color: TamselTheme.tms.infoText
                Accessible.role: Accessible.AlertMessage
            }
            Line {
                objectName: "referralsCodeUnavailable"
                visible: text !== ""
                text: referralState.codeUnavailableLine
                color: TamselTheme.tms.textSecondary
            }
            TamselButton {
                objectName: "referralsReview"
                visible: referralState.signedIn
                enabled: !referralState.locked
                text: "Review invitation"
                Accessible.name: text
                onClicked: referralState.claim.review()
            }
            TamselButton {
                objectName: "referralsRefresh"
                visible: referralState.signedIn
                enabled: !referralState.busy
                variant: TamselButton.Text
                iconName: "refresh"
                text: "Refresh status"
                Accessible.name: text
                onClicked: referralState.refresh()
            }
        }
    }

    BottomSheet {
        id: prompt
        objectName: "referralsPrompt"
        title: referralState.prompt.title
        property bool answered: false
        onAboutToShow: answered = false
        // Any way out but the confirm button answers no.
        onClosed: if (!answered) referralState.prompt.answer(false)
        Column {
            width: parent ? parent.width : 360
            spacing: TamselTheme.metrics.spacingM
            TamselText {
                width: parent.width
                role: TamselText.Title
                wrapMode: Text.WordWrap
                text: prompt.title
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Repeater {
                model: referralState.prompt.texts
                delegate: TamselText {
                    required property string modelData
                    width: parent ? parent.width : 0
                    wrapMode: Text.WordWrap
                    text: modelData
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Row {
                anchors.right: parent.right
                spacing: TamselTheme.metrics.spacingS
                TamselButton {
                    objectName: "referralsPromptCancel"
                    variant: TamselButton.Text
                    text: "Cancel"
                    Accessible.name: text
                    onClicked: prompt.close()
                }
                TamselButton {
                    objectName: "referralsPromptConfirm"
                    text: referralState.prompt.confirmLabel
                    Accessible.name: text
                    onClicked: {
                        prompt.answered = true
                        referralState.prompt.answer(true)
                        prompt.close()
                    }
                }
            }
        }
    }
}
