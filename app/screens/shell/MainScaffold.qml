import QtQuick
import Tamsel

// The main page once onboarding is complete: the current tab's page above the
// bar of the four destinations. The system back action on a child tab (Daily,
// statistics) returns to its parent tab.
Rectangle {
    id: scaffold
    objectName: "mainScaffold"
    color: TamselTheme.tms.background
    focus: true

    MainScaffoldState {
        id: scaffoldState
    }

    readonly property int selected: scaffoldState.tabs.selectedDestination
    readonly property real destinationWidth: bar.width / scaffoldState.destinationCount

    function handleBack(event) {
        // Keys reach this page only while it is the stack's current page,
        // with nothing above it to pop.
        if (scaffoldState.tabs.handleBack(true, false))
            event.accepted = true
    }
    Keys.onBackPressed: function(event) { scaffold.handleBack(event) }
    Keys.onEscapePressed: function(event) { scaffold.handleBack(event) }

    // The other tabs load by address when first shown: naming their types
    // here would load every tab's files before the first frame.
    readonly property string tabSource: scaffoldState.showsPlayTab ? Qt.resolvedUrl("../play/PlayTab.qml")
                                     : scaffoldState.showsYouTab ? Qt.resolvedUrl("../you/YouTab.qml")
                                     : scaffoldState.showsStatsTab ? Qt.resolvedUrl("../stats/StatsScreen.qml")
                                     : scaffoldState.pageTitle === "Discover" ? Qt.resolvedUrl("../discover/DiscoverTab.qml")
                                     : scaffoldState.pageTitle === "Daily" ? Qt.resolvedUrl("../daily/DailyTab.qml")
                                     : scaffoldState.pageTitle === "Community" ? Qt.resolvedUrl("../community/EventsTab.qml")
                                     : ""

    Loader {
        id: pageLoader
        objectName: "tabPage"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bar.top
        Component.onCompleted: scaffold.showTab()
    }
    onTabSourceChanged: showTab()
    Connections {
        target: scaffoldState
        function onPageTitleChanged() { scaffold.showTab() }
    }
    // The loader ignores an address or component it already shows, so the
    // two signals of one tab change load the page once.
    function showTab() {
        if (scaffold.tabSource !== "")
            pageLoader.source = scaffold.tabSource
        else
            pageLoader.sourceComponent = scaffoldState.pageTitle === "Play" ? homePage : placeholderPage
    }
    Component {
        id: homePage
        HomeScreen {}
    }
    Component {
        id: placeholderPage
        TabPlaceholderPage {
            objectName: "tabPlaceholder"
        }
    }
    Binding {
        target: pageLoader.item && pageLoader.item.objectName === "tabPlaceholder" ? pageLoader.item : null
        property: "title"
        value: scaffoldState.pageTitle
    }

    Rectangle {
        id: bar
        objectName: "tabBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 64 + (TamselTheme.textScale - 1) * 12
        color: TamselTheme.tms.surface
        Accessible.role: Accessible.PageTabList
        Accessible.name: "Tabs"

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            height: 1
            color: TamselTheme.tms.track
        }

        Row {
            anchors.fill: parent
            TabDestination {
                objectName: "tab_play"
                width: scaffold.destinationWidth
                height: bar.height
                label: "Play"
                outlinedIcon: "home_outlined"
                filledIcon: "home"
                isSelected: scaffold.selected === 0
                showsBadge: scaffoldState.badgeVisible
                badgeHighlighted: scaffoldState.badgeHighlighted
                streak: scaffoldState.streak
                streakLabel: scaffoldState.streakLabel
                onClicked: scaffoldState.chooseDestination(0)
            }
            TabDestination {
                objectName: "tab_discover"
                width: scaffold.destinationWidth
                height: bar.height
                label: "Discover"
                outlinedIcon: "explore_outlined"
                filledIcon: "explore"
                isSelected: scaffold.selected === 1
                onClicked: scaffoldState.chooseDestination(1)
            }
            TabDestination {
                objectName: "tab_community"
                width: scaffold.destinationWidth
                height: bar.height
                label: "Community"
                outlinedIcon: "group_outlined"
                filledIcon: "group"
                isSelected: scaffold.selected === 2
                onClicked: scaffoldState.chooseDestination(2)
            }
            TabDestination {
                objectName: "tab_you"
                width: scaffold.destinationWidth
                height: bar.height
                label: "You"
                outlinedIcon: "person_outlined"
                filledIcon: "person"
                isSelected: scaffold.selected === 3
                onClicked: scaffoldState.chooseDestination(3)
            }
            // Only where a configuration offers the play page.
            TabDestination {
                objectName: "tab_play_modes"
                visible: scaffoldState.tabs.offersPlayTab
                width: scaffold.destinationWidth
                height: bar.height
                label: "Together"
                outlinedIcon: "groups_outlined"
                filledIcon: "groups"
                isSelected: scaffold.selected === 4
                onClicked: scaffoldState.chooseDestination(4)
            }
        }
    }
}
