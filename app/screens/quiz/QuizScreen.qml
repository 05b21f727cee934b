import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// The classic quiz page. It plays the quiz the quiz provider holds: a header
// with the position, the progress line, the question in the view of its
// kind, the verdict badge, and the explanation sheet after every answer.
Rectangle {
    id: screen
    objectName: "quizScreen"
    color: TamselTheme.tms.background
    focus: true
    Accessible.role: Accessible.Pane
    Accessible.name: "Quiz"

    readonly property alias quizState: quiz

    QuizScreenState {
        id: quiz
        objectName: "quizScreenState"
        // The verdict's animation plays out before the sheet covers it.
        feedbackDelayMs: 800 * TamselTheme.durationScale
        onExplanationRequested: sheet.open()
        onCloseSheetRequested: sheet.close()
        onQuestionChanged: focusLater.restart()
        onPageChanged: focusLater.restart()
        onPopRequested: screen.leavePage(false)
        onPopToRootRequested: screen.leavePage(true)
        onSummaryRequested: screen.openSummary()
    }

    SnackBarQueue { id: snacks }

    function syncBadge() {
        const shows = quiz.answered && quiz.page === QuizScreenState.Playing
        if (shows && badge.status === Loader.Null) {
            badge.spent = false
            badge.setSource("../../widgets/question/AnswerFeedback.qml",
                            { correct: quiz.isCorrect, availableWidth: body.width })
        } else if (!shows && badge.status !== Loader.Null) {
            badge.source = ""
            badge.spent = false
        }
    }

    // Where focus belongs when nothing inside the page holds it: the way back
    // to the sheet after it was closed without continuing, else the heading
    // of the question on screen (so a screen reader reads it).
    function placeFocus() {
        if (sheet.visible || quiz.page !== QuizScreenState.Playing)
            return
        if (tapLayer.visible)
            tapLayer.forceActiveFocus(Qt.TabFocusReason)
        else if (!quiz.answered)
            view.focusHeading()
    }

    // Once the page has settled after a change.
    Timer {
        id: focusLater
        interval: 0
        onTriggered: screen.placeFocus()
    }

    function leavePage(toRoot) {
        const stack = screen.StackView.view
        if (!stack)
            return
        if (toRoot)
            stack.pop(null)
        else if (stack.currentItem === screen)
            stack.pop()
    }
    function openSummary() {
        const stack = screen.StackView.view
        if (stack)
            stack.replace(screen, Qt.resolvedUrl("../summary/SummaryScreen.qml"), { round: quiz.finishedRound })
    }
    // Every way off the stack, the navigator's back action included.
    StackView.onRemoved: quiz.popped()
    StackView.onActivated: focusLater.restart()
    // What opened the quiz (a picker closing behind it, say) may hand focus
    // back to the page beneath: while this page is on top, focus stays on it.
    Connections {
        target: screen.Window.window
        function onActiveFocusItemChanged() {
            if (screen.StackView.status !== StackView.Active)
                return
            const item = screen.Window.activeFocusItem
            for (let p = item; p; p = p.parent) {
                if (p === screen)
                    return
            }
            if (item)
                focusLater.restart()
        }
    }

    // Nothing to play: the provider's error, or no questions at all.
    Column {
        objectName: "quizErrorPage"
        visible: quiz.page === QuizScreenState.Error
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: TamselTheme.metrics.spacingL
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "cloud_off"
            size: 56
            color: TamselTheme.tms.textSecondary
        }
        TamselText {
            objectName: "quizErrorText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            role: TamselText.Subtitle
            text: quiz.errorText
        }
        TamselButton {
            id: goBack
            objectName: "quizGoBack"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Go back"
            Accessible.name: text
            onClicked: screen.leavePage(false)
        }
    }

    TamselBusyIndicator {
        objectName: "quizSpinner"
        anchors.centerIn: parent
        visible: quiz.page === QuizScreenState.Loading
        running: visible
    }

    Item {
        id: playing
        objectName: "quizPlaying"
        anchors.fill: parent
        visible: quiz.page === QuizScreenState.Playing

        // Stays above the sheet and in its Tab cycle: leaving closes the
        // sheet, then the page.
        Rectangle {
            id: header
            anchors.left: parent.left
            anchors.right: parent.right
            height: TamselTheme.metrics.appBarHeight + (TamselTheme.textScale - 1) * 16
            color: TamselTheme.tms.background
            TamselIconButton {
                objectName: "leaveQuiz"
                anchors.left: parent.left
                anchors.leftMargin: TamselTheme.metrics.spacingXS
                anchors.verticalCenter: parent.verticalCenter
                iconName: "close"
                tip: "Leave quiz"
                onClicked: quiz.leave()
            }
            TamselText {
                objectName: "quizPosition"
                anchors.centerIn: parent
                role: TamselText.Title
                text: quiz.positionText
                color: TamselTheme.tms.text
                Accessible.name: "Question " + quiz.positionText.replace(" / ", " of ")
            }
        }
        QuizProgressItem {
            id: track
            objectName: "quizProgress"
            anchors.top: header.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            height: 4
            // Read by a screen reader as the bar's value: question 3 of 10.
            value: quiz.position
            maximum: quiz.total
            Accessible.role: Accessible.ProgressBar
            Accessible.name: "Quiz progress"
            Rectangle {
                anchors.fill: parent
                color: TamselTheme.tms.track
            }
            Rectangle {
                objectName: "quizProgressFill"
                height: parent.height
                width: parent.width * Math.max(0, Math.min(1, quiz.progress))
                color: TamselTheme.tms.accent
                Behavior on width {
                    enabled: TamselTheme.animationsEnabled
                    NumberAnimation { duration: 450 * TamselTheme.durationScale; easing.type: Easing.OutCubic }
                }
            }
        }

        Item {
            id: body
            // Out of the Tab chain while the sheet is up, so Tab stays inside it.
            enabled: !sheet.visible
            anchors.top: track.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom

            QuestionView {
                id: view
                objectName: "quizQuestionView"
                width: Math.min(parent.width, 960)
                height: parent.height
                anchors.horizontalCenter: parent.horizontalCenter
                heightBounded: true
                question: quiz.question
                answered: quiz.answered
                selectedIndex: quiz.selectedAnswer
                feedback: quiz.feedback
                random: quiz.random
                onAnswerReported: (outcome) => quiz.reportOutcome(view.question, outcome)
            }

            // The verdict badge over the answered question; a new one per answer,
            // made with its verdict so it enters the right way.
            Loader {
                id: badge
                objectName: "answerBadge"
                anchors.centerIn: parent
                // Once the sheet has been open the badge has played out: it
                // fades as the sheet closes, so that the question's own result
                // line (pairs matched, places right, the slider's readout)
                // can be read.
                property bool spent: false
                opacity: spent ? 0 : 1
                visible: opacity > 0
                Behavior on opacity {
                    enabled: TamselTheme.animationsEnabled
                    NumberAnimation { duration: 200 * TamselTheme.durationScale; easing.type: Easing.OutCubic }
                }
            }
            // The run this answer has just made: the count rises only after
            // the verdict reaches the page, so it is followed, not copied.
            Binding {
                target: badge.item
                property: "combo"
                value: quiz.correctStreak
                when: badge.status === Loader.Ready
            }
            Connections {
                target: quiz
                function onAnswerChanged() { screen.syncBadge() }
                function onPageChanged() { screen.syncBadge() }
            }

            // Back from the sheet without continuing: a tap anywhere opens it
            // again, and so do Space and Enter once focus is on it.
            Pressable {
                id: tapLayer
                objectName: "tapToContinue"
                anchors.fill: parent
                visible: quiz.showsTapToContinue
                // The ring runs inside the page's edge, clear of the progress
                // bar above it, so the page shows on both of its sides.
                ringGap: -(TamselTheme.metrics.focusRingWidth + TamselTheme.metrics.spacingXXS)
                Accessible.name: "Tap to continue"
                onActivated: quiz.showExplanation()
                TamselText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: TamselTheme.metrics.spacingXXLPlus
                    role: TamselText.Label
                    text: "Tap to continue"
                    color: TamselTheme.tms.textSecondary
                }
            }
        }
    }

    // The explanation sheet: only the continue button or the back action
    // (Escape) closes it; the rest of the page takes no input while it is up.
    // A dialog as the kit's sheets are: named by its headline, focus moves to
    // its first control, Tab stays inside, Escape closes it.
    Item {
        id: sheet
        objectName: "resultSheet"
        // Under the app bar, whose "Leave quiz" stays in reach.
        y: header.height
        width: parent.width
        height: parent.height - y
        z: 100
        visible: false

        function open() {
            if (sheet.visible)
                return
            sheetBody.setSource("ResultScreen.qml", {
                question: quiz.question, correct: quiz.isCorrect, nextLabel: quiz.nextLabel, attempt: quiz.attempt,
                run: quiz.correctStreak, snacks: snacks })
            sheet.visible = true
            const first = panel.nextItemInFocusChain(true)
            if (first && sheet.holds(first))
                first.forceActiveFocus(Qt.TabFocusReason)
            else
                panel.forceActiveFocus(Qt.PopupFocusReason)
        }
        function close() {
            if (!sheet.visible)
                return
            sheet.visible = false
            sheetBody.source = ""
            badge.spent = true
            screen.forceActiveFocus()
            quiz.sheetClosed()
            focusLater.restart()
        }
        // True when `item` stands inside the sheet's panel.
        function holds(item) {
            for (let p = item; p; p = p.parent) {
                if (p === panel)
                    return true
            }
            return false
        }

        Rectangle {
            anchors.fill: parent
            color: TamselTheme.tms.scrim
            // Not dismissed by a tap outside.
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
                onWheel: (wheel) => { wheel.accepted = true }
            }
        }
        Rectangle {
            id: panel
            objectName: "resultSheetPanel"
            width: Math.min(parent.width, 760)
            height: sheetBody.height + 16
            x: (parent.width - width) / 2
            y: parent.height - height
            color: TamselTheme.tms.background
            radius: TamselTheme.metrics.radiusXL
            Accessible.role: Accessible.Dialog
            Accessible.name: sheetBody.item ? (sheetBody.item as ResultScreen).title : ""
            Keys.onEscapePressed: sheet.close()
            Keys.onBackPressed: sheet.close()
            // Square off the lower corners.
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: parent.radius
                color: parent.color
            }
            Loader {
                id: sheetBody
                y: 12
                width: parent.width
            }
        }
    }
    Connections {
        target: sheetBody.item
        ignoreUnknownSignals: true
        function onNext() { quiz.continueFromSheet() }
        function onOpenFact(factId, revision, releaseVersion) {
            AppPages.openAppPageFile(screen, Qt.resolvedUrl("../discover/FactDetailScreen.qml"),
                                     { objectName: "factDetailScreen", factId: factId, revision: revision,
                                       releaseVersion: releaseVersion })
        }
    }

    // Above the sheet, so its messages show while it is open.
    SnackBarHost {
        z: 200
        queue: snacks
    }
}
