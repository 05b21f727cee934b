import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// The main page once onboarding is complete: the current tab's page above the
// bar of the four destinations. The system back action on a child tab (Daily,
// statistics) returns to its parent tab.
Rectangle {
    id: scaffold
    objectName: "mainScaffold"
    // Whether the page stack has pages above this one.
    property bool canPop: false
    color: TamselTheme.tms.background
    focus: true

    MainScaffoldState {
        id: scaffoldState
        tabs: Services.tabs
        statsProvider: Services.statsProvider
        analytics: Services.analytics
    }

    readonly property int selected: scaffoldState.tabs ? scaffoldState.tabs.selectedDestination : 0

    function handleBack(event) {
        if (scaffoldState.tabs && scaffoldState.tabs.handleBack(true, scaffold.canPop))
            event.accepted = true
    }
    Keys.onBackPressed: function(event) { scaffold.handleBack(event) }
    Keys.onEscapePressed: function(event) { scaffold.handleBack(event) }

    Loader {
        id: pageLoader
        objectName: "tabPage"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bar.top
        sourceComponent: scaffoldState.showsYouTab ? youPage : placeholderPage
    }

    Component {
        id: youPage
        YouTab {}
    }
    Component {
        id: placeholderPage
        TabPlaceholderPage {
            objectName: "tabPlaceholder"
            title: scaffoldState.pageTitle
        }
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
            Repeater {
                model: [
                    { name: "tab_play", label: "Play", icon: "home" },
                    { name: "tab_discover", label: "Discover", icon: "explore" },
                    { name: "tab_community", label: "Community", icon: "group" },
                    { name: "tab_you", label: "You", icon: "person" }
                ]
                delegate: AbstractButton {
                    id: destination
                    required property var modelData
                    required property int index
                    readonly property bool isSelected: scaffold.selected === index
                    readonly property bool showsBadge: index === 0 && scaffoldState.badgeVisible
                    objectName: modelData.name
                    width: bar.width / 4
                    height: bar.height
                    focusPolicy: Qt.StrongFocus
                    checkable: false
                    Accessible.role: Accessible.PageTab
                    Accessible.name: modelData.label
                    Accessible.description: showsBadge && !isSelected ? scaffoldState.streakLabel : ""
                    Accessible.selected: isSelected
                    onClicked: scaffoldState.chooseDestination(index)

                    contentItem: Item {
                        Rectangle {
                            id: pill
                            width: 56
                            height: 30
                            radius: 15
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: 8
                            color: destination.isSelected ? TamselTheme.tms.accentSoft : "transparent"
                            Icon {
                                anchors.centerIn: parent
                                name: destination.modelData.icon
                                size: 22
                                color: destination.isSelected ? TamselTheme.tms.textStrong : TamselTheme.tms.textSecondary
                            }
                            Rectangle {
                                id: badge
                                objectName: "streakBadge"
                                visible: destination.showsBadge
                                readonly property color fill: destination.isSelected && scaffoldState.badgeHighlighted
                                                              ? TamselTheme.tms.highlight : TamselTheme.tms.accent
                                x: parent.width - width / 2 - 10
                                y: -4
                                height: 18
                                width: Math.max(18, count.implicitWidth + 8)
                                radius: 9
                                color: fill
                                Accessible.role: Accessible.StaticText
                                Accessible.name: scaffoldState.streakLabel
                                Text {
                                    id: count
                                    anchors.centerIn: parent
                                    text: scaffoldState.streak
                                    textFormat: Text.PlainText
                                    font.family: TamselTheme.sansFamily
                                    font.pixelSize: 11
                                    font.weight: Font.Bold
                                    color: TamselTheme.readableOn(badge.fill, TamselTheme.tms.textStrong,
                                                                  TamselTheme.tms.background)
                                }
                            }
                        }
                        TamselText {
                            anchors.horizontalCenter: parent.horizontalCenter
                            anchors.top: pill.bottom
                            anchors.topMargin: 4
                            role: TamselText.Caption
                            strong: destination.isSelected
                            text: destination.modelData.label
                            color: destination.isSelected ? TamselTheme.tms.textStrong : TamselTheme.tms.textSecondary
                        }
                    }
                    background: Rectangle {
                        color: destination.hovered ? TamselTheme.withAlpha(TamselTheme.tms.track, 120) : "transparent"
                        border.width: destination.visualFocus ? TamselTheme.metrics.focusRingWidth : 0
                        border.color: TamselTheme.tms.text
                    }
                }
            }
        }
    }
}
