import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// The Play tab: where every quiz starts. A dashboard from 720 by 480 of
// content space, one scrolling list below that; both pull to refresh.
Rectangle {
    id: screen
    objectName: "homeScreen"
    color: TamselTheme.tms.background
    // True while the page holding this screen is the top of the stack; the
    // home screen reloads what a closed quiz changed when it comes back.
    property StackView stack: null
    readonly property bool pageActive: !stack || (stack.depth === 1 && !stack.busy)
    property string pendingReload: ""
    readonly property bool dashboard: home.usesDashboard(width, height)

    readonly property var categories: [
        { label: "Reasons to Be Vegan", key: "starter_reasons", icon: "favorite_border" },
        { label: "Nutritional Basics", key: "starter_nutrition", icon: "restaurant_menu" },
        { label: "All Questions", key: "all", icon: "shuffle" },
        { label: "Nutrition", key: "nutrition", icon: "restaurant_menu" },
        { label: "Environment", key: "environment", icon: "eco" },
        { label: "Ingredients", key: "ingredients", icon: "checklist" },
        { label: "Supplements", key: "supplements", icon: "medication" },
        { label: "History", key: "history", icon: "history_edu" },
        { label: "Origins", key: "origins", icon: "public" },
        { label: "People", key: "people", icon: "groups" },
        { label: "Myth or Fact?", key: "would_you_believe", icon: "lightbulb" }
    ]

    HomeScreenState {
        id: home
        data: Services.play
        statsProvider: Services.statsProvider
        feedback: Services.feedback
        quizProvider: Services.quizProvider
        analytics: Services.analytics
        onWeakSpotsReady: screen.openQuiz("weakSpots")
        onWeakSpotsFailed: function(text) { snacks.show(text, "", 4000) }
        onRefreshFinished: function(ok) { sprout.refreshing = false }
    }
    QuizStarter {
        id: starter
        quizProvider: Services.quizProvider
        feedback: Services.feedback
        analytics: Services.analytics
        onQuizPrepared: screen.openQuiz("quiz")
    }
    SnackBarQueue { id: snacks }

    Component.onCompleted: {
        // The page stack this screen sits on, to notice a quiz page closing.
        for (let item = screen.parent; item; item = item.parent) {
            if (item instanceof StackView) {
                screen.stack = item
                break
            }
        }
        home.startLoads()
        Qt.callLater(function() {
            const text = home.takeFreezeToast()
            if (text.length > 0)
                snacks.show(text, "", 4000)
        })
    }

    function openQuiz(kind) {
        screen.pendingReload = kind
        AppPages.openAppPageFile(screen, Qt.resolvedUrl("../quiz/QuizScreen.qml"))
    }
    function openPage(file) {
        AppPages.openAppPageFile(screen, Qt.resolvedUrl(file))
    }
    onPageActiveChanged: {
        if (!pageActive || pendingReload.length === 0)
            return
        const kind = pendingReload
        pendingReload = ""
        if (kind === "weakSpots")
            home.afterWeakSpots()
        else
            home.afterQuiz()
    }
    function startQuiz(key) {
        if (starter.busy)
            return
        picker.quizKey = key
        picker.open()
    }
    function startQuickfire() { screen.openPage("../quick/QuickfireScreen.qml") }
    function startSurvival() { screen.openPage("../quick/SurvivalScreen.qml") }
    function openDaily() { if (Services.tabs) Services.tabs.goTo(1, "programmatic") }
    function openStats() { if (Services.tabs) Services.tabs.goTo(4, "programmatic") }
    function requestRefresh() {
        if (sprout.refreshing)
            return
        sprout.refreshing = true
        home.refresh()
    }

    // The quiz-length picker.
    BottomSheet {
        id: picker
        objectName: "home_length_picker"
        property string quizKey: ""
        Column {
            width: parent ? parent.width : 0
            spacing: TamselTheme.metrics.spacingS
            TamselText {
                width: parent.width
                role: TamselText.Title
                strong: true
                text: "How many questions?"
                horizontalAlignment: Text.AlignHCenter
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Repeater {
                model: [
                    { label: "Quick 5", length: 5, name: "home_length_5" },
                    { label: "Standard 10", length: 10, name: "home_length_10" },
                    { label: "Challenge 15", length: 15, name: "home_length_15" },
                    { label: "Deep Dive 20", length: 20, name: "home_length_20" }
                ]
                delegate: TamselButton {
                    id: lengthButton
                    required property var modelData
                    objectName: modelData.name
                    width: parent.width
                    variant: TamselButton.Outlined
                    text: modelData.label
                    font.bold: modelData.length === 10
                    Accessible.name: text
                    Accessible.onPressAction: lengthButton.clicked()
                    onClicked: {
                        const key = picker.quizKey
                        picker.close()
                        starter.start(key, lengthButton.modelData.length)
                    }
                }
            }
        }
    }

    // What both layouts show, made once per layout. The layouts and their
    // parts reach the screen and its state by id, which qmllint 6.4 cannot
    // follow into inline components and Components.
    // qmllint disable unqualified
    component Header: Item {
        id: header
        property real markHeight: 64
        implicitHeight: Math.max(markHeight, 48)
        BrandMark {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            markHeight: header.markHeight
        }
        ToolButton {
            id: settingsButton
            objectName: "home_settings"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            ToolTip.visible: hovered
            ToolTip.text: "Settings"
            Accessible.name: "Settings"
            Accessible.role: Accessible.Button
            Accessible.onPressAction: settingsButton.clicked()
            contentItem: Icon { name: "settings"; color: TamselTheme.tms.text }
            background: Item {}
            onClicked: AppPages.openAppPageFile(screen, Qt.resolvedUrl("../settings/SettingsScreen.qml"))
        }
    }
    component DailyPreview: DailyPreviewTile {
        objectName: "home_daily_preview"
        questionText: home.dailyPreviewText
        done: Services.statsProvider ? Services.statsProvider.dailyCompletedToday : false
        onTapped: screen.openDaily()
    }
    component Hero: HomeHeroCard {
        objectName: "home_hero"
        info: home.hero
        playData: Services.play
        onTapped: screen.openStats()
    }
    component QuickfireTile: HomeModeTile {
        objectName: "home_quickfire"
        iconName: "bolt"
        title: "Quick-fire"
        subtitle: "30 seconds, as many as you can"
        badge: "30s"
        onTapped: screen.startQuickfire()
    }
    component SurvivalTile: HomeModeTile {
        objectName: "home_survival"
        iconName: "favorite_border"
        title: "Survival"
        subtitle: "One wrong answer ends the run"
        onTapped: screen.startSurvival()
    }
    // Shopping Trainer, and Weak Spots beside or below it while anything was missed.
    component ModePair: Item {
        id: pair
        readonly property bool hasSecond: home.weakSpotCount >= 1
        readonly property bool sideBySide: hasSecond && width >= 308
        implicitHeight: sideBySide || !hasSecond ? shopping.implicitHeight
                                                 : shopping.implicitHeight + 12 + weak.implicitHeight
        HomeModeTile {
            id: shopping
            objectName: "home_shopping_trainer"
            width: pair.sideBySide ? (pair.width - 12) / 2 : pair.width
            height: implicitHeight
            iconName: "shopping_basket"
            title: "Shopping Trainer"
            subtitle: "Spot hidden animal ingredients"
            onTapped: screen.startQuiz("shopping_trainer")
        }
        HomeModeTile {
            id: weak
            objectName: "home_weak_spots"
            visible: pair.hasSecond
            x: pair.sideBySide ? shopping.width + 12 : 0
            y: pair.sideBySide ? 0 : shopping.height + 12
            width: shopping.width
            height: implicitHeight
            iconName: "refresh"
            title: "Weak Spots"
            subtitle: "Retry what you got wrong"
            badge: String(home.weakSpotCount)
            highlighted: true
            onTapped: home.startWeakSpots()
        }
    }
    component SectionTitle: TamselText {
        role: TamselText.Title
        strong: true
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    // Slots for cards that come with later parts of the app; empty until then.
    component LatestDiscoveriesSlot: Item {
        objectName: "home_latest_discoveries_slot"
        implicitHeight: childrenRect.height
    }
    // Today's challenge, compact on the dashboard.
    component DailyCardSlot: Item {
        id: dailySlot
        objectName: "home_daily_card_slot"
        implicitHeight: dailyCard.implicitHeight
        readonly property SnackBarQueue queue: snacks
        DailyChallengeCard {
            id: dailyCard
            width: dailySlot.width
            compact: screen.dashboard
            snacks: dailySlot.queue
        }
    }
    component ScanEntrySlot: Item {
        objectName: "home_scan_entry_slot"
        implicitHeight: childrenRect.height
    }
    component Tile: CategoryTile {
        id: categoryTile
        required property var modelData
        required property int index
        objectName: "home_category_" + modelData.key
        label: modelData.label
        iconName: modelData.icon
        onTapped: screen.startQuiz(categoryTile.modelData.key)
        opacity: 0
        transform: Translate { id: slide; y: categoryTile.height * 0.04 }
        Component.onCompleted: appear.start()
        SequentialAnimation {
            id: appear
            PauseAnimation { duration: TamselTheme.animationsEnabled ? categoryTile.index * 50 : 0 }
            ParallelAnimation {
                NumberAnimation { target: categoryTile; property: "opacity"; to: 1
                    duration: TamselTheme.animationsEnabled ? 280 : 0; easing.type: Easing.OutCubic }
                NumberAnimation { target: slide; property: "y"; to: 0
                    duration: TamselTheme.animationsEnabled ? 320 : 0; easing.type: Easing.OutCubic }
            }
        }
    }

    SproutRefresh {
        id: sprout
        anchors.fill: parent
        flickable: layoutLoader.flick ? layoutLoader.flick : placeholderFlick
        onRefreshRequested: screen.requestRefresh()
        z: 1
    }
    Flickable { id: placeholderFlick; visible: false }

    Loader {
        id: layoutLoader
        // Set by the layout it loads.
        property Flickable flick: null
        objectName: screen.dashboard ? "home_dashboard_layout" : "home_list_layout"
        anchors.fill: parent
        // While the sprout grows and withdraws, the content sits below it.
        anchors.topMargin: sprout.refreshing || sprout.finalizing ? Math.min(1, sprout.reveal) * sprout.areaHeight : 0
        sourceComponent: screen.dashboard ? dashboardLayout : listLayout
    }

    Component {
        id: listLayout
        Item {
            Component.onCompleted: layoutLoader.flick = listFlick
            Flickable {
                id: listFlick
                objectName: "home_list_scroll"
                anchors.fill: parent
                contentHeight: listColumn.implicitHeight + 2 * TamselTheme.metrics.spacingM
                boundsBehavior: Flickable.DragOverBounds
                flickableDirection: Flickable.VerticalFlick
                ScrollBar.vertical: ScrollBar {}
                Column {
                    id: listColumn
                    x: TamselTheme.metrics.spacingL
                    y: TamselTheme.metrics.spacingM
                    width: listFlick.width - 2 * TamselTheme.metrics.spacingL
                    spacing: TamselTheme.metrics.spacingM
                    Header { width: parent.width; markHeight: 64 }
                    DailyPreview { width: parent.width }
                    DailyCardSlot { width: parent.width }
                    Hero { width: parent.width }
                    LatestDiscoveriesSlot { width: parent.width }
                    ScanEntrySlot { width: parent.width }
                    Row {
                        width: parent.width
                        spacing: 12
                        QuickfireTile { width: (parent.width - 12) / 2; height: implicitHeight }
                        SurvivalTile { width: (parent.width - 12) / 2; height: implicitHeight }
                    }
                    ModePair { width: parent.width }
                    SectionTitle { text: "Choose a quiz" }
                    Grid {
                        id: listGrid
                        objectName: "home_category_grid"
                        width: parent.width
                        columns: 2
                        spacing: 10
                        Repeater {
                            model: screen.categories
                            delegate: Tile {
                                width: (listGrid.width - 10) / 2
                                height: width / 1.2
                            }
                        }
                    }
                    SectionTitle { text: "Recent Scores" }
                    ScoreHistoryList {
                        objectName: "home_score_history"
                        width: parent.width
                        rows: home.scoreRows
                    }
                    Item { width: 1; height: 64 }
                }
            }
        }
    }

    Component {
        id: dashboardLayout
        Item {
            id: board
            objectName: "home_desktop_dashboard"
            Component.onCompleted: layoutLoader.flick = boardFlick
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
                        Header { width: parent.width; markHeight: 52 }
                        Item { width: 1; height: 4 }
                        DailyPreview { width: parent.width }
                        Item { width: 1; height: 12 }
                    }
                    Flickable {
                        id: leftColumn
                        objectName: "home_desktop_modes_scroll"
                        y: top.height
                        width: Math.min(520, Math.max(320, frame.width * 0.4))
                        height: frame.height - top.height
                        contentHeight: leftContent.implicitHeight
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        Column {
                            id: leftContent
                            width: leftColumn.width
                            spacing: 12
                            Hero { width: parent.width }
                            QuickfireChip {
                                objectName: "home_quickfire"
                                width: parent.width
                                iconName: "bolt"
                                label: "Quick-fire"
                                badge: "30s"
                                onTapped: screen.startQuickfire()
                            }
                            QuickfireChip {
                                objectName: "home_survival"
                                width: parent.width
                                iconName: "favorite_border"
                                label: "Survival"
                                onTapped: screen.startSurvival()
                            }
                            ModePair { width: parent.width }
                            ScanEntrySlot { width: parent.width }
                        }
                    }
                    Flickable {
                        id: rightColumn
                        x: leftColumn.width + 12
                        y: top.height
                        width: frame.width - x
                        height: frame.height - top.height
                        contentHeight: rightContent.implicitHeight
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        readonly property int columns: width >= 540 ? 3 : 2
                        readonly property int rows: Math.min(99, Math.max(1, Math.ceil(3 / columns)))
                        readonly property real tileHeight: Math.min(160, Math.max(96,
                            (height - 32 - 8 * (rows - 1)) / rows))
                        Column {
                            id: rightContent
                            width: rightColumn.width
                            spacing: 0
                            SectionTitle { text: "Choose a quiz" }
                            Item { width: 1; height: 8 }
                            Grid {
                                id: mainGrid
                                objectName: "home_desktop_category_grid"
                                width: parent.width
                                columns: rightColumn.columns
                                spacing: 8
                                Repeater {
                                    model: screen.categories.slice(0, 3)
                                    delegate: Tile {
                                        compact: true
                                        width: (mainGrid.width - 8 * (rightColumn.columns - 1)) / rightColumn.columns
                                        height: rightColumn.tileHeight
                                    }
                                }
                            }
                            AbstractButton {
                                id: moreToggle
                                objectName: "home_category_expansion"
                                property bool expanded: false
                                width: parent.width
                                padding: TamselTheme.metrics.spacingM
                                text: "More quiz categories"
                                Accessible.name: text
                                Accessible.role: Accessible.Button
                                Accessible.onPressAction: moreToggle.clicked()
                                background: Item {}
                                contentItem: Row {
                                    spacing: TamselTheme.metrics.spacingS
                                    TamselText { strong: true; text: moreToggle.text }
                                    Icon {
                                        name: moreToggle.expanded ? "expand_less" : "expand_more"
                                        color: TamselTheme.tms.text
                                    }
                                }
                                onClicked: expanded = !expanded
                            }
                            Grid {
                                id: extraGrid
                                objectName: "home_desktop_extra_category_grid"
                                visible: moreToggle.expanded
                                width: parent.width
                                columns: rightColumn.columns
                                spacing: 8
                                Repeater {
                                    model: moreToggle.expanded ? screen.categories.slice(3) : []
                                    delegate: Tile {
                                        compact: true
                                        width: (extraGrid.width - 8 * (rightColumn.columns - 1)) / rightColumn.columns
                                        height: rightColumn.tileHeight
                                    }
                                }
                            }
                            Item { width: 1; height: 12 }
                            // Below the categories: the board's top keeps its height.
                            DailyCardSlot { width: parent.width }
                            Item { width: 1; height: 12 }
                            LatestDiscoveriesSlot { width: parent.width }
                            Item { width: 1; height: 12 }
                            SectionTitle { role: TamselText.Subtitle; text: "Latest score" }
                            ScoreHistoryList {
                                objectName: "home_latest_score"
                                width: parent.width
                                rows: home.latestScoreRows
                            }
                        }
                    }
                }
            }
        }
    }

    // qmllint enable unqualified
    SnackBarHost {
        queue: snacks
        z: 2
    }
}
