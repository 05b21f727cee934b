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
        gate: layout.home.firstFrame
        onReady: choicesLoader.setSource(Qt.resolvedUrl("HomeListChoices.qml"),
                                         { screen: layout.screen, home: layout.home })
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
                id: choicesLoader
                width: parent.width
            }
            Item { width: 1; height: 64 }
        }
    }
}
