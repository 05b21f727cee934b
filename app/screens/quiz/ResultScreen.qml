import QtQuick
import Tamsel

// The body of the explanation sheet after an answer: the verdict with its
// headline, the explanation, the fact link and citations, the question
// feedback row, and the continue button (or a leftward fling).
Item {
    id: result
    objectName: "resultScreen"

    property questionRef question
    property bool correct: false
    property string nextLabel: ""
    property attemptRef attempt
    property int run: 0
    property SnackBarQueue snacks: null
    readonly property alias resultState: resultState
    // The verdict in a plain word before the headline's phrase, which may
    // sound cheerful after a wrong answer; the sheet is named by it.
    readonly property string verdictWord: result.correct ? "Correct" : "Wrong"
    readonly property string title: result.verdictWord + ". " + resultState.phrase
    signal next()
    // The fact link was tapped: the fact page of that revision is wanted.
    signal openFact(string factId, real revision, string releaseVersion)

    // Layout class by the window: narrow up to 600 wide, then short-wide up to
    // 720 high, else wide.
    readonly property real windowWidth: Window.window ? Window.window.width : width
    readonly property real windowHeight: Window.window ? Window.window.height : 800
    readonly property bool narrow: windowWidth <= 600
    readonly property bool shortWide: !narrow && windowHeight <= 720
    readonly property bool wide: !narrow && !shortWide
    readonly property real sidePadding: narrow ? TamselTheme.metrics.spacingXXL : wide ? TamselTheme.metrics.spacingXXXXL : TamselTheme.metrics.spacingXXLPlus
    readonly property real maxHeight: windowHeight * (shortWide ? 0.92 : 0.85)

    implicitHeight: Math.min(maxHeight, scroller.contentHeight + footer.height)

    ResultScreenState {
        id: resultState
        objectName: "resultState"
        question: result.question
        correct: result.correct
        attempt: result.attempt
        run: result.run
        onNextRequested: result.next()
        onSnackRequested: (message, durationMs) => { if (result.snacks) result.snacks.show(message, "", durationMs) }
    }
    Component.onCompleted: resultState.start()

    // A leftward fling anywhere on the sheet continues.
    DragHandler {
        id: fling
        target: null
        xAxis.enabled: true
        yAxis.enabled: false
        property real lastVelocity: 0
        onCentroidChanged: if (active) lastVelocity = centroid.velocity.x
        onActiveChanged: if (!active) resultState.dragEnded(lastVelocity)
    }

    ScrollPage {
        id: scroller
        objectName: "result-scroll-view"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
        contentWidth: width
        contentHeight: body.implicitHeight
        interactive: contentHeight > height + 1

        Column {
            id: body
            x: result.sidePadding
            width: scroller.width - 2 * result.sidePadding
            topPadding: TamselTheme.metrics.spacingS
            bottomPadding: TamselTheme.metrics.spacingM
            spacing: TamselTheme.metrics.spacingM

            Item {
                width: parent.width
                height: 44
                Rectangle {
                    objectName: "dragHandle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 36
                    height: 4
                    radius: height / 2
                    color: TamselTheme.withAlpha(TamselTheme.tms.textTertiary, 130)
                }
                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: TamselTheme.metrics.spacingXS
                    TamselIconButton {
                        objectName: "resultCopy"
                        iconName: "content_copy"
                        iconSize: 22
                        iconColor: TamselTheme.tms.textSecondary
                        tip: "Copy text"
                        onClicked: resultState.copyText()
                    }
                    TamselIconButton {
                        objectName: "resultShare"
                        iconName: "share"
                        iconSize: 22
                        iconColor: TamselTheme.tms.textSecondary
                        tip: "Share this fact"
                        busy: resultState.sharing
                        enabled: !resultState.sharing
                        onClicked: resultState.share()
                    }
                }
            }

            Row {
                id: verdict
                objectName: "resultVerdict"
                width: parent.width
                spacing: TamselTheme.metrics.spacingSPlus
                readonly property color ink: result.correct ? TamselTheme.tms.accent : TamselTheme.tms.danger
                Icon {
                    id: verdictIcon
                    anchors.verticalCenter: parent.verticalCenter
                    name: result.correct ? "check_circle" : "cancel"
                    size: result.wide ? 36 : 28
                    color: verdict.ink
                    Accessible.ignored: false
                    Accessible.role: Accessible.Graphic
                    Accessible.name: result.verdictWord
                }
                TamselText {
                    objectName: "resultHeadline"
                    width: parent.width - verdictIcon.width - parent.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    role: result.wide ? TamselText.Headline : TamselText.Title
                    strong: true
                    wrapMode: Text.WordWrap
                    text: resultState.phrase
                    color: verdict.ink
                    Accessible.role: Accessible.Heading
                    Accessible.name: result.title
                }
            }

            TamselText {
                objectName: "resultExplanation"
                width: parent.width
                wrapMode: Text.WordWrap
                font.pixelSize: Math.round((result.wide ? TamselTheme.metrics.fontLead : TamselTheme.metrics.fontBody) * TamselTheme.textScale)
                lineHeight: result.shortWide ? 1.35 : 1.6
                text: resultState.explanation
            }

            // The way to the evidence: the fact first, its sources below.
            QuestionFactLink {
                objectName: "questionFactLink"
                width: parent.width
                question: result.question
                onTapped: resultState.factLinkOpened()
                onOpenFact: (factId, revision, releaseVersion) => result.openFact(factId, revision, releaseVersion)
            }
            CitationRow {
                objectName: "citationRow"
                width: parent.width
                question: result.question
                compact: !result.wide
                onOpened: resultState.citationOpened()
            }

            QuestionFeedbackRow {
                objectName: "result-feedback-row"
                width: parent.width
                height: implicitHeight
                questionId: result.question.idNumber
                quizType: result.attempt.quizType
                compact: result.shortWide
                snacks: result.snacks
            }
        }
    }

    Item {
        id: footer
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: nextButton.height + 8 + 16
        TamselButton {
            id: nextButton
            objectName: "result-next-button"
            x: result.sidePadding
            y: 8
            width: parent.width - 2 * result.sidePadding
            height: Math.max(implicitHeight, result.narrow ? 52 : result.wide ? 56 : 48)
            text: result.nextLabel !== "" ? result.nextLabel : "Next  →"
            Accessible.name: text
            contentItem: TamselText {
                role: TamselText.Label
                strong: true
                text: nextButton.text
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: Math.round((result.narrow ? TamselTheme.metrics.fontLead : result.wide ? TamselTheme.metrics.fontTitle : TamselTheme.metrics.fontLeadPlus) * TamselTheme.textScale)
                color: TamselTheme.tms.buttonText
            }
            onClicked: resultState.next()
        }
    }
}
