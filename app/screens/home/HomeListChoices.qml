import QtQuick
import Tamsel

// The list layout's quizzes to choose from and the recent scores.
Column {
    id: list
    required property HomeScreen screen
    required property HomeScreenState home
    spacing: TamselTheme.metrics.spacingM

    HomeSectionTitle { text: "Choose a quiz" }
    Grid {
        id: listGrid
        objectName: "home_category_grid"
        width: parent.width
        columns: 2
        spacing: TamselTheme.metrics.spacingSPlus
        Repeater {
            model: list.home.categories
            delegate: HomeCategoryTile {
                width: (parent ? parent.width - 10 : 0) / 2
                height: width / 1.2
            }
            // A delegate sees only its row; the layout routes its tap.
            onItemAdded: function(index, item) {
                const tile = item as HomeCategoryTile
                const key = tile.key
                tile.tapped.connect(() => list.screen.startQuiz(key))
            }
        }
    }
    HomeSectionTitle { text: "Recent Scores" }
    ScoreHistoryList {
        objectName: "home_score_history"
        width: parent.width
        rows: list.home.scoreRows
    }
}
