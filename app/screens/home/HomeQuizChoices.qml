import QtQuick
import Tamsel

// The dashboard's quizzes to choose from: the lead categories and the rest
// behind a toggle, the latest discoveries and the latest score.
Column {
    id: choices
    required property HomeScreen screen
    required property HomeScreenState home
    required property SnackBarQueue snacks
    // The right column's grid, set by the dashboard.
    property int columns: 3
    property real tileHeight: 160
    spacing: 0

    // A delegate sees only its row; the column sizes it and routes its tap.
    function routeTile(item: Item) {
        const tile = item as HomeCategoryTile
        const key = tile.key
        tile.tapped.connect(() => choices.screen.startQuiz(key))
    }
    function sizeTile(item: Item, grid: Grid) {
        item.width = Qt.binding(() => (grid.width - 8 * (choices.columns - 1)) / choices.columns)
        item.height = Qt.binding(() => choices.tileHeight)
    }

    Grid {
        id: mainGrid
        objectName: "home_desktop_category_grid"
        width: parent.width
        columns: choices.columns
        spacing: TamselTheme.metrics.spacingS
        Repeater {
            model: choices.home.leadCategories
            delegate: HomeCategoryTile { compact: true }
            onItemAdded: function(index, item) {
                choices.sizeTile(item, mainGrid)
                choices.routeTile(item)
            }
        }
    }
    Pressable {
        id: moreToggle
        objectName: "home_category_expansion"
        property bool expanded: false
        readonly property string text: "More quiz categories"
        width: parent.width
        implicitHeight: moreRow.implicitHeight + 2 * TamselTheme.metrics.spacingM
        radius: TamselTheme.metrics.radiusM
        ringGap: -TamselTheme.metrics.focusRingWidth
        Accessible.name: text
        // Qt has no expanded state to report: the description says it.
        Accessible.description: expanded ? "expanded" : "collapsed"
        Row {
            id: moreRow
            x: TamselTheme.metrics.spacingM
            anchors.verticalCenter: parent.verticalCenter
            spacing: TamselTheme.metrics.spacingS
            TamselText { strong: true; text: moreToggle.text; Accessible.ignored: true }
            Icon {
                name: moreToggle.expanded ? "expand_less" : "expand_more"
                color: TamselTheme.tms.text
            }
        }
        onActivated: expanded = !expanded
    }
    Grid {
        id: extraGrid
        objectName: "home_desktop_extra_category_grid"
        visible: moreToggle.expanded
        width: parent.width
        columns: choices.columns
        spacing: TamselTheme.metrics.spacingS
        Repeater {
            model: moreToggle.expanded ? choices.home.moreCategories : null
            delegate: HomeCategoryTile { compact: true }
            onItemAdded: function(index, item) {
                choices.sizeTile(item, extraGrid)
                choices.routeTile(item)
            }
        }
    }
    Item { width: 1; height: 12 }
    LatestDiscoveriesCard {
        objectName: "home_latest_discoveries_slot"
        width: parent.width
        snacks: choices.snacks
        onQuizReady: choices.screen.openQuiz("quiz")
    }
    Item { width: 1; height: 12 }
    HomeSectionTitle { role: TamselText.Subtitle; text: "Latest score" }
    ScoreHistoryList {
        objectName: "home_latest_score"
        width: parent.width
        rows: choices.home.latestScoreRows
    }
}
