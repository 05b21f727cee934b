import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// The home screen below 720 by 480: one scrolling column.
Item {
    id: layout
    required property HomeScreen screen
    required property HomeScreenState home
    required property SnackBarQueue snacks
    Component.onCompleted: layout.screen.layoutFlick = listFlick
    AfterFirstFrame {
        id: belowFold
        gate: layout.home.firstFrame
    }

    ScrollPage {
        id: listFlick
        objectName: "home_list_scroll"
        anchors.fill: parent
        contentHeight: listColumn.implicitHeight + 2 * TamselTheme.metrics.spacingM
        // Pulling past the top refreshes.
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar {}
        Column {
            id: listColumn
            x: TamselTheme.metrics.spacingL
            y: TamselTheme.metrics.spacingM
            width: listFlick.width - 2 * TamselTheme.metrics.spacingL
            spacing: TamselTheme.metrics.spacingM
            HomeHeader {
                width: parent.width
                markHeight: 64
                onSettingsRequested: layout.screen.openPage("../settings/SettingsScreen.qml")
            }
            HomeDailyPreview {
                width: parent.width
                home: layout.home
                onTapped: layout.screen.openDaily()
            }
            HomeHero { width: parent.width; home: layout.home; onTapped: layout.screen.openStats() }
            LatestDiscoveriesCard {
                objectName: "home_latest_discoveries_slot"
                width: parent.width
                snacks: layout.snacks
                onQuizReady: layout.screen.openQuiz("quiz")
            }
            Row {
                width: parent.width
                spacing: TamselTheme.metrics.spacingM
                HomeModeTile {
                    objectName: "home_quickfire"
                    width: (parent.width - 12) / 2
                    height: implicitHeight
                    iconName: "bolt"
                    title: "Quick-fire"
                    subtitle: "30 seconds, as many as you can"
                    badge: "30s"
                    onTapped: layout.screen.startQuickfire()
                }
                HomeModeTile {
                    objectName: "home_survival"
                    width: (parent.width - 12) / 2
                    height: implicitHeight
                    iconName: "favorite_border"
                    title: "Survival"
                    subtitle: "One wrong answer ends the run"
                    onTapped: layout.screen.startSurvival()
                }
            }
            HomeModePair {
                width: parent.width
                home: layout.home
                onShoppingRequested: layout.screen.startQuiz("shopping_trainer")
                onWeakSpotsRequested: layout.home.startWeakSpots()
            }
            // The tiles (they fade in anyway) and the scores below them are
            // made in the turn after the first frame.
            Loader {
                width: parent.width
                active: belowFold.done
                sourceComponent: Column {
                    spacing: TamselTheme.metrics.spacingM
                    HomeSectionTitle { text: "Choose a quiz" }
                    Grid {
                        id: listGrid
                        objectName: "home_category_grid"
                        width: parent.width
                        columns: 2
                        spacing: TamselTheme.metrics.spacingSPlus
                        Repeater {
                            model: layout.home.categories
                            delegate: HomeCategoryTile {
                                width: (parent ? parent.width - 10 : 0) / 2
                                height: width / 1.2
                            }
                            // A delegate sees only its row; the layout routes its tap.
                            onItemAdded: function(index, item) {
                                const tile = item as HomeCategoryTile
                                const key = tile.key
                                tile.tapped.connect(() => layout.screen.startQuiz(key))
                            }
                        }
                    }
                    HomeSectionTitle { text: "Recent Scores" }
                    ScoreHistoryList {
                        objectName: "home_score_history"
                        width: parent.width
                        rows: layout.home.scoreRows
                    }
                }
            }
            Item { width: 1; height: 64 }
        }
    }
}
