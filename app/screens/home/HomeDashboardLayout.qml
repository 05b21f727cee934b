import QtQuick
import Tamsel

// The home screen from 720 by 480: the modes on the left, the categories,
// today's challenge and the latest score on the right.
Item {
    id: board
    objectName: "home_desktop_dashboard"
    required property HomeScreen screen
    required property HomeScreenState home
    required property SnackBarQueue snacks
    Component.onCompleted: board.screen.layoutFlick = boardFlick
    // The tiles below the header (they fade in anyway) and what lies below
    // the fold are made in the turn after the first frame.
    AfterFirstFrame {
        gate: board.home.firstFrame
        onReady: {
            pairLoader.setSource(Qt.resolvedUrl("HomeModePair.qml"), { home: board.home })
            choicesLoader.setSource(Qt.resolvedUrl("HomeQuizChoices.qml"),
                                    { screen: board.screen, home: board.home, snacks: board.snacks })
        }
    }
    // The columns clip: their content keeps this room so a focus ring shows whole.
    readonly property real ringRoom: TamselTheme.metrics.focusRingWidth + TamselTheme.metrics.spacingXXS

    Flickable {
        id: boardFlick
        objectName: "home_desktop_scroll_view"
        anchors.fill: parent
        contentHeight: height
        boundsBehavior: Flickable.DragOverBounds
        flickableDirection: Flickable.VerticalFlick
        Item {
            id: frame
            x: 16
            y: 8
            width: boardFlick.width - 32
            height: boardFlick.height - 20
            Column {
                id: top
                width: parent.width
                spacing: 0
                HomeHeader {
                    width: parent.width
                    markHeight: 52
                    onSettingsRequested: board.screen.openPage("../settings/SettingsScreen.qml")
                }
                Item { width: 1; height: 4 }
                HomeDailyPreview {
                    width: parent.width
                    home: board.home
                    onTapped: board.screen.openDaily()
                }
                Item { width: 1; height: 12 }
            }
            ScrollPage {
                id: leftColumn
                objectName: "home_desktop_modes_scroll"
                y: top.height
                width: Math.min(520, Math.max(320, frame.width * 0.4))
                height: frame.height - top.height
                contentHeight: leftContent.implicitHeight + 2 * board.ringRoom
                Column {
                    id: leftContent
                    x: board.ringRoom
                    y: board.ringRoom
                    width: leftColumn.width - 2 * board.ringRoom
                    spacing: TamselTheme.metrics.spacingM
                    HomeHero { width: parent.width; home: board.home; onTapped: board.screen.openStats() }
                    QuickfireChip {
                        objectName: "home_quickfire"
                        width: parent.width
                        iconName: "bolt"
                        label: "Quick-fire"
                        badge: "30s"
                        onTapped: board.screen.startQuickfire()
                    }
                    QuickfireChip {
                        objectName: "home_survival"
                        width: parent.width
                        iconName: "favorite_border"
                        label: "Survival"
                        onTapped: board.screen.startSurvival()
                    }
                    Loader {
                        id: pairLoader
                        width: parent.width
                        onLoaded: {
                            const pair = item as HomeModePair
                            pair.shoppingRequested.connect(() => board.screen.startQuiz("shopping_trainer"))
                            pair.weakSpotsRequested.connect(() => board.home.startWeakSpots())
                        }
                    }
                }
            }
            ScrollPage {
                id: rightColumn
                x: leftColumn.width + 12
                y: top.height
                width: frame.width - x
                height: frame.height - top.height
                contentHeight: rightContent.implicitHeight + 2 * board.ringRoom
                readonly property int columns: width >= 540 ? 3 : 2
                readonly property int rows: Math.min(99, Math.max(1, Math.ceil(3 / columns)))
                readonly property real tileHeight: Math.min(160, Math.max(96,
                    (height - 32 - 8 * (rows - 1)) / rows))
                Column {
                    id: rightContent
                    x: board.ringRoom
                    y: board.ringRoom
                    width: rightColumn.width - 2 * board.ringRoom
                    spacing: 0
                    HomeSectionTitle { text: "Choose a quiz" }
                    Item { width: 1; height: 8 }
                    Loader {
                        id: choicesLoader
                        width: parent.width
                        onLoaded: {
                            const choices = item as HomeQuizChoices
                            choices.columns = Qt.binding(() => rightColumn.columns)
                            choices.tileHeight = Qt.binding(() => rightColumn.tileHeight)
                        }
                    }
                }
            }
        }
    }
}
