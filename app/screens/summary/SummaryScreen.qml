import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// The end of a classic quiz: score ring, medal band, phrase, title with
// this round's news, and the share and home actions.
Rectangle {
    id: screen
    objectName: "summaryScreen"
    color: TamselTheme.tms.background
    Accessible.role: Accessible.Pane
    Accessible.name: "Quiz summary"

    readonly property alias summaryState: summaryData
    // The finished round, as the quiz page hands it on.
    property alias round: summaryData.round
    readonly property real windowWidth: Window.window ? Window.window.width : width
    readonly property real windowHeight: Window.window ? Window.window.height : height
    readonly property bool wide: windowWidth > 600
    readonly property real ringSize: wide ? 200
        : Math.min(190, Math.max(140, windowHeight * 0.19 / Math.max(1, TamselTheme.textScale)))

    SummaryScreenState {
        id: summaryData
        objectName: "summaryState"
        onCloseRequested: screen.leavePage()
        onSnackRequested: (message, durationMs) => snacks.show(message, "", durationMs)
    }
    Component.onCompleted: summaryData.start()
    property bool celebrated: false

    // The celebration waits for the first drawn frame.
    Connections {
        target: screen.Window.window
        enabled: screen.visible && !screen.celebrated
        function onFrameSwapped() {
            screen.celebrated = true
            summaryData.firstFrameShown(screen)
        }
    }

    SnackBarQueue { id: snacks }

    function leavePage() {
        const stack = screen.StackView.view
        if (stack && stack.currentItem === screen)
            stack.pop()
    }

    SummaryContentLayout {
        id: content
        anchors.fill: parent
        wide: screen.wide

        Item {
            width: content.columnWidth
            height: screen.ringSize + 24
            SummaryRing {
                objectName: "summaryRing"
                visible: !summaryData.perfect
                anchors.centerIn: parent
                width: screen.ringSize
                height: screen.ringSize
                score: summaryData.score
                total: summaryData.total
                percent: summaryData.percent
                wide: screen.wide
            }
            PerfectScoreCelebration {
                objectName: "perfectScoreCelebration"
                visible: summaryData.perfect
                anchors.centerIn: parent
                size: screen.ringSize
                SummaryRing {
                    objectName: "summaryPerfectRing"
                    anchors.fill: parent
                    score: summaryData.score
                    total: summaryData.total
                    percent: summaryData.percent
                    wide: screen.wide
                }
            }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: TamselTheme.metrics.spacingS
            Icon {
                objectName: "summaryMedal"
                visible: summaryData.medal !== ""
                name: "emoji_events"
                size: 28
                // The band's metal, deepened where it would fade into the page.
                color: TamselTheme.inkFor(summaryData.medalColor, TamselTheme.tms.background)
                anchors.verticalCenter: parent.verticalCenter
                Accessible.ignored: false
                Accessible.role: Accessible.Graphic
                Accessible.name: summaryData.medal
            }
            TamselText {
                objectName: "summaryPercent"
                role: TamselText.Title
                strong: true
                text: summaryData.percent + "% correct"
                Accessible.role: Accessible.Heading
                Accessible.name: text
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        TamselText {
            objectName: "summaryPhrase"
            width: content.columnWidth
            role: TamselText.Subtitle
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: TamselTheme.tms.textSecondary
            text: summaryData.phrase
        }

        TitleAndMilestones {
            width: content.columnWidth
            summary: summaryData
            wide: screen.wide
        }

        SummaryActions {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(content.columnWidth, 420)
            sharing: summaryData.sharing
            onShareRequested: shareSheet.open()
            onHomeRequested: summaryData.goHome()
        }
    }

    BottomSheet {
        id: shareSheet
        objectName: "summaryShareSheet"
        Column {
            width: parent ? parent.width : 360
            spacing: TamselTheme.metrics.spacingXS
            ShareChoice {
                objectName: "summaryShare_image"
                width: parent.width
                iconName: "image"
                title: "Share score card"
                subtitle: "An image for social posts and stories"
                onClicked: {
                    shareSheet.close()
                    summaryData.shareScoreCard()
                }
            }
            ShareChoice {
                objectName: "summaryShare_text"
                width: parent.width
                iconName: "content_copy"
                title: "Copy as text"
                subtitle: "Plain text that previews anywhere, good for chats"
                onClicked: {
                    shareSheet.close()
                    summaryData.copyScoreText()
                }
            }
        }
    }

    SnackBarHost {
        z: 200
        queue: snacks
    }
}
