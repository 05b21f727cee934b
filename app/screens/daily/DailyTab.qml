import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// The Daily tab: the day's learning card, the daily challenge, the play
// streak and the latest discoveries. One scrolling column below 720 wide,
// the sidebar layout from 720 on.
Rectangle {
    id: tab
    objectName: "dailyTab"
    color: TamselTheme.tms.background
    Accessible.role: Accessible.Pane
    Accessible.name: "Daily"

    // NaN compares false, so an unknown width gets the narrow layout.
    readonly property bool wide: tab.width >= 720

    DailyTabState {
        id: tabState
        objectName: "dailyTabState"
    }
    SnackBarQueue { id: dailySnacks }

    // The layouts reach the tab by id; qmllint 6.4 cannot follow that.
    // qmllint disable unqualified
    Component {
        id: narrowLayout
        Item {
            TamselAppBar {
                id: bar
                anchors.left: parent.left
                anchors.right: parent.right
                title: "Daily"
            }
            ScrollPage {
                id: list
                objectName: "daily_tab_scroll"
                anchors.top: bar.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                contentWidth: width
                contentHeight: column.implicitHeight + 48
                ScrollBar.vertical: ScrollBar {}
                // Back at the place the tab was left.
                property bool restored: false
                onContentHeightChanged: {
                    if (restored)
                        return
                    const kept = tabState.scrollPosition("daily_tab_scroll")
                    const most = Math.max(0, contentHeight - height)
                    contentY = Math.min(kept, most)
                    if (most >= kept)
                        restored = true
                }
                onContentYChanged: if (restored) tabState.keepScrollPosition("daily_tab_scroll", contentY)
                Column {
                    id: column
                    x: TamselTheme.metrics.spacingL
                    y: TamselTheme.metrics.spacingM
                    width: list.width - 2 * TamselTheme.metrics.spacingL
                    spacing: TamselTheme.metrics.spacingM
                    DailyLearningCard {
                        width: parent.width
                        compact: true
                        snacks: dailySnacks
                    }
                    DailyChallengeCard {
                        objectName: "dailyChallengeSlot"
                        width: parent.width
                        snacks: dailySnacks
                    }
                    // The banner keeps its own side margin: it spans the page so
                    // that its card lines up with the cards around it.
                    StreakBanner {
                        objectName: "dailyStreakBanner"
                        x: -column.x
                        width: list.width
                        stats: tabState.stats
                    }
                    LatestDiscoveriesCard {
                        objectName: "dailyLatestDiscoveries"
                        width: parent.width
                        snacks: dailySnacks
                        onQuizReady: tab.openQuiz()
                    }
                }
            }
        }
    }

    Component {
        id: wideLayout
        DailyDesktopLayout {
            sidebar: Column {
                x: TamselTheme.metrics.spacingL
                y: TamselTheme.metrics.spacingL
                width: 240 - 2 * TamselTheme.metrics.spacingL
                spacing: TamselTheme.metrics.spacingM
                TamselText {
                    objectName: "dailyHeading"
                    width: parent.width
                    role: TamselText.Headline
                    font.weight: Font.ExtraBold
                    wrapMode: Text.WordWrap
                    text: "Daily"
                    Accessible.role: Accessible.Heading
                }
                StreakBanner {
                    objectName: "dailyStreakBanner"
                    width: parent.width
                    compact: true
                    stats: tabState.stats
                }
            }
            content: [
                DailyLearningCard {
                    width: parent ? parent.width : 0
                    compact: true
                    snacks: dailySnacks
                },
                DailyChallengeCard {
                    objectName: "dailyChallengeSlot"
                    width: parent ? parent.width : 0
                    compact: true
                    snacks: dailySnacks
                },
                LatestDiscoveriesCard {
                    objectName: "dailyLatestDiscoveries"
                    width: parent ? parent.width : 0
                    snacks: dailySnacks
                    onQuizReady: tab.openQuiz()
                }
            ]
        }
    }

    function openQuiz() {
        AppPages.openAppPageFile(tab, Qt.resolvedUrl("../quiz/QuizScreen.qml"))
    }

    Loader {
        objectName: "dailyLayout"
        anchors.fill: parent
        sourceComponent: tab.wide ? wideLayout : narrowLayout
    }

    SnackBarHost {
        queue: dailySnacks
        z: 2
    }
}
