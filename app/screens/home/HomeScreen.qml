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

    // Set by the layout the loader holds.
    property Flickable layoutFlick: null

    HomeScreenState {
        id: home
        onWeakSpotsReady: screen.openQuiz("weakSpots")
        onWeakSpotsFailed: function(text) { snacks.show(text, "", 4000) }
        onRefreshFinished: function(ok) { sprout.refreshing = false }
        onFreezeNotice: function(text) { snacks.show(text, "", 4000) }
    }
    QuizStarter {
        id: starter
        onQuizPrepared: screen.openQuiz("quiz")
    }
    SnackBarQueue {
        id: snacks
        objectName: "homeSnacks"
    }
    // The bank-wide counts and the rest fill in after the first frame.
    AfterFirstFrame {
        gate: home.firstFrame
        onReady: {
            home.startLoads()
            home.maybeShowFreezeToast()
        }
    }

    Component.onCompleted: {
        // The page stack this screen sits on, to notice a quiz page closing.
        for (let item = screen.parent; item; item = item.parent) {
            if (item instanceof StackView) {
                screen.stack = item
                break
            }
        }
        if (screen.sized)
            screen.showLayout()
    }

    function openQuiz(kind) {
        screen.pendingReload = kind
        AppPages.openAppPageFile(screen, Qt.resolvedUrl("../quiz/QuizScreen.qml"))
    }
    function openPage(file) {
        AppPages.openAppPageFile(screen, Qt.resolvedUrl(file))
    }
    // Each layout gets the state and the queue as it is made.
    function showLayout() {
        // Worked out afresh: `dashboard` may not have seen the latest size yet.
        const wide = home.usesDashboard(screen.width, screen.height)
        const file = Qt.resolvedUrl(wide ? "HomeDashboardLayout.qml" : "HomeListLayout.qml")
        if (String(layoutLoader.source) === String(file))
            return
        screen.layoutFlick = null
        layoutLoader.setSource(file,
                               { screen: screen, home: home, snacks: snacks })
    }
    // A screen is made before its holder sizes it: the layout waits for a
    // size, or both layouts would be built before the first frame.
    readonly property bool sized: width > 0 && height > 0
    onSizedChanged: {
        if (sized && layoutLoader.status === Loader.Null)
            showLayout()
    }
    onDashboardChanged: {
        if (sized)
            showLayout()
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
    function openDaily() { home.openDaily() }
    function openStats() { home.openStats() }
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
        title: "How many questions?"
        sheet.color: TamselTheme.tms.background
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
                model: home.lengthChoices
                delegate: HomeLengthButton {}
                // A delegate sees only its row; the picker starts the quiz.
                onItemAdded: function(index, item) {
                    const button = item as HomeLengthButton
                    button.clicked.connect(() => {
                        const key = picker.quizKey
                        picker.close()
                        starter.start(key, button.length)
                    })
                }
            }
        }
    }

    SproutRefresh {
        id: sprout
        anchors.fill: parent
        flickable: screen.layoutFlick ? screen.layoutFlick : placeholderFlick
        onRefreshRequested: screen.requestRefresh()
        z: 1
    }
    Flickable { id: placeholderFlick; visible: false }

    Loader {
        id: layoutLoader
        objectName: screen.dashboard ? "home_dashboard_layout" : "home_list_layout"
        anchors.fill: parent
        // While the sprout grows and withdraws, the content sits below it.
        readonly property real sproutRoom: Math.min(1, sprout.reveal) * sprout.areaHeight
        anchors.topMargin: sprout.refreshing || sprout.finalizing ? sproutRoom : 0
    }

    SnackBarHost {
        queue: snacks
        z: 2
    }
}
