import QtQuick
import QtQuick.Controls.Basic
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
        id: belowFold
        gate: board.home.firstFrame
    }
    // The columns clip: their content keeps this room so a focus ring shows whole.
    readonly property real ringRoom: TamselTheme.metrics.focusRingWidth + TamselTheme.metrics.spacingXXS

    // A delegate sees only its row; the board sizes it and routes its tap.
    function routeTile(item: Item) {
        const tile = item as HomeCategoryTile
        const key = tile.key
        tile.tapped.connect(() => board.screen.startQuiz(key))
    }
    function sizeTile(item: Item, grid: Grid) {
        item.width = Qt.binding(() => (grid.width - 8 * (rightColumn.columns - 1)) / rightColumn.columns)
        item.height = Qt.binding(() => rightColumn.tileHeight)
    }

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
                        width: parent.width
                        active: belowFold.done
                        sourceComponent: HomeModePair {
                            home: board.home
                            onShoppingRequested: board.screen.startQuiz("shopping_trainer")
                            onWeakSpotsRequested: board.home.startWeakSpots()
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
                        width: parent.width
                        active: belowFold.done
                        sourceComponent: Column {
                            spacing: 0
                            Grid {
                                id: mainGrid
                                objectName: "home_desktop_category_grid"
                                width: parent.width
                                columns: rightColumn.columns
                                spacing: TamselTheme.metrics.spacingS
                                Repeater {
                                    model: board.home.leadCategories
                                    delegate: HomeCategoryTile { compact: true }
                                    onItemAdded: function(index, item) {
                                        board.sizeTile(item, mainGrid)
                                        board.routeTile(item)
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
                                columns: rightColumn.columns
                                spacing: TamselTheme.metrics.spacingS
                                Repeater {
                                    model: moreToggle.expanded ? board.home.moreCategories : null
                                    delegate: HomeCategoryTile { compact: true }
                                    onItemAdded: function(index, item) {
                                        board.sizeTile(item, extraGrid)
                                        board.routeTile(item)
                                    }
                                }
                            }
                            Item { width: 1; height: 12 }
                            LatestDiscoveriesCard {
                                objectName: "home_latest_discoveries_slot"
                                width: parent.width
                                snacks: board.snacks
                                onQuizReady: board.screen.openQuiz("quiz")
                            }
                            Item { width: 1; height: 12 }
                            HomeSectionTitle { role: TamselText.Subtitle; text: "Latest score" }
                            ScoreHistoryList {
                                objectName: "home_latest_score"
                                width: parent.width
                                rows: board.home.latestScoreRows
                            }
                        }
                    }
                }
            }
        }
    }
}
