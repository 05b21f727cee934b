pragma ComponentBehavior: Bound
import QtQuick
import Tamsel

// The "Community" tab: the invitation to the Daily, the day's learning
// card, the forum entry, the newest questions and the community board of
// polls, announcements and partner places.
Rectangle {
    id: tab
    objectName: "eventsTab"
    color: TamselTheme.tms.background
    Accessible.role: Accessible.Pane
    Accessible.name: "Community"
    readonly property EventsTabState board: boardState

    EventsTabState {
        id: boardState
        objectName: "eventsTabState"
        onCityRequested: (city) => cityDialog.ask(city)
    }
    Component.onCompleted: boardState.start()

    function openQuiz() {
        AppPages.openAppPageFile(tab, Qt.resolvedUrl("../quiz/QuizScreen.qml"))
    }

    // F5 reloads, as a pull does.
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_F5) {
            boardState.reload()
            event.accepted = true
        }
    }

    SproutRefresh {
        id: sprout
        anchors.fill: parent
        flickable: list
        refreshing: boardState.refreshing && pulled
        property bool pulled: false
        onRefreshRequested: {
            pulled = true
            boardState.reload()
        }
        onRefreshingChanged: if (!refreshing) pulled = false
        z: 1
    }

    ScrollPage {
        id: list
        objectName: "eventsList"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height + 1, column.implicitHeight + column.y + TamselTheme.metrics.spacingXXXL)
        // Always scrollable, so a pull works on a short page.
        interactive: true
        boundsBehavior: Flickable.DragAndOvershootBounds

        Column {
            id: column
            objectName: "eventsColumn"
            x: (list.width - width) / 2
            y: TamselTheme.metrics.spacingXL
            width: Math.min(list.width - 2 * TamselTheme.metrics.spacingXL, 840)
            spacing: TamselTheme.metrics.spacingL

            Column {
                width: parent.width
                spacing: TamselTheme.metrics.spacingXS
                TamselText {
                    objectName: "eventsHeading"
                    width: parent.width
                    role: TamselText.Headline
                    color: TamselTheme.tms.textStrong
                    text: "Community"
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                TamselText {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    color: TamselTheme.tms.textSecondary
                    text: "A little curiosity. A shared challenge. Your say."
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            CommunityDailyInvitation {
                width: parent.width
                onOpenDaily: boardState.openDaily()
            }

            DailyLearningCard {
                objectName: "eventsLearningCard"
                width: parent.width
                announcementMode: true
                compact: false
                snacks: boardState.snackBars
            }

            TamselListRow {
                objectName: "communityForumEntry"
                width: parent.width
                horizontalPadding: TamselTheme.metrics.spacingL
                verticalPadding: TamselTheme.metrics.spacingL
                spacing: TamselTheme.metrics.spacingM
                minimumContentHeight: 0
                radius: TamselTheme.metrics.radiusCard
                color: TamselTheme.tms.card
                border.width: 1
                border.color: TamselTheme.tms.cardBorder
                iconName: "forum"
                iconColor: TamselTheme.tms.accent
                title: "Community forum"
                titleRole: TamselText.Title
                titleStrong: false
                subtitle: boardState.forumSignInOffered
                    ? "Read public discussions, or sign in or create an account to take part"
                    : "Read public discussions"
                subtitleRole: TamselText.Body
                subtitleItem.objectName: "communityForumSubtitle"
                trailingIcon: "chevron_right"
                onActivated: AppPages.openAppPageFile(tab, Qt.resolvedUrl("../forum/ForumScreen.qml"),
                                                     { objectName: "communityForumPage", openProfile: false })
            }

            LatestDiscoveriesCard {
                objectName: "eventsLatestDiscoveries"
                width: parent.width
                snacks: boardState.snackBars
                onQuizReady: tab.openQuiz()
            }

            // The board.
            Item {
                objectName: "eventsLoading"
                visible: boardState.loading
                width: parent.width
                height: Math.max(160, list.height - column.y - y)
                TamselBusyIndicator {
                    anchors.centerIn: parent
                    running: parent.visible
                    Accessible.role: Accessible.ProgressBar
                    Accessible.name: "Loading the community board"
                }
            }

            Column {
                objectName: "eventsBoard"
                visible: !boardState.loading && boardState.showsItems
                width: parent.width
                spacing: TamselTheme.metrics.spacingL

                Rectangle {
                    objectName: "eventsNotice"
                    visible: boardState.noticeLine !== ""
                    width: parent.width
                    implicitHeight: noticeRow.implicitHeight + 2 * TamselTheme.metrics.spacingS
                    height: visible ? implicitHeight : 0
                    radius: TamselTheme.metrics.radiusM
                    color: TamselTheme.tms.card
                    Row {
                        id: noticeRow
                        x: TamselTheme.metrics.spacingM
                        width: parent.width - 2 * TamselTheme.metrics.spacingM
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: TamselTheme.metrics.spacingS
                        Icon {
                            name: "cloud_off"
                            color: TamselTheme.tms.textSecondary
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        TamselText {
                            objectName: "eventsNoticeText"
                            width: parent.width - TamselTheme.metrics.iconSize - retry.width - 2 * parent.spacing
                            wrapMode: Text.WordWrap
                            text: boardState.noticeLine
                            anchors.verticalCenter: parent.verticalCenter
                            Accessible.role: Accessible.AlertMessage
                            Accessible.name: text
                        }
                        TamselButton {
                            id: retry
                            objectName: "eventsNoticeRetry"
                            variant: TamselButton.Text
                            text: "Retry"
                            busy: boardState.retrying
                            Accessible.name: text
                            anchors.verticalCenter: parent.verticalCenter
                            onClicked: boardState.retry()
                        }
                    }
                }

                CommunityCityPrompt {
                    visible: boardState.showsCityPrompt
                    width: parent.width
                    onAsked: boardState.askForCity()
                }

                Repeater {
                    model: boardState.items
                    delegate: CommunityBoardCard {
                        width: column.width
                        board: boardState
                    }
                }
            }

            CommunityEmptyState {
                objectName: "eventsEmpty"
                visible: !boardState.loading && !boardState.showsItems
                width: parent.width
                board: boardState
            }

            TamselButton {
                objectName: "eventsShowHidden"
                visible: !boardState.loading && boardState.showsRestoreButton
                variant: TamselButton.Text
                iconName: "history"
                text: "Show hidden updates"
                Accessible.name: text
                onClicked: boardState.restoreDismissed()
            }
        }
    }

    // "Where are you?": the city sent with the board's request.
    BottomSheet {
        id: cityDialog
        objectName: "eventsCityDialog"
        title: "Where are you?"
        property bool saving: false
        function ask(city) {
            cityField.text = city
            saving = false
            open()
        }
        function save() {
            saving = true
            boardState.saveCity(cityField.text.trim())
            close()
        }
        Column {
            width: parent ? parent.width : 360
            spacing: TamselTheme.metrics.spacingM
            TamselText {
                width: parent.width
                role: TamselText.Title
                text: cityDialog.title
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            TamselText {
                width: parent.width
                wrapMode: Text.WordWrap
                text: "We send your city with the request so we can show places and events near you. It is never tied to your account, and we never ask for your device location."
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            TamselTextField {
                id: cityField
                objectName: "eventsCityField"
                width: parent.width
                placeholderText: "City"
                // Drawn as typed: what shows is what is saved and sent.
                inputMethodHints: Qt.ImhNoPredictiveText
                onAccepted: cityDialog.save()
            }
            Row {
                anchors.right: parent.right
                spacing: TamselTheme.metrics.spacingS
                TamselButton {
                    objectName: "eventsCityCancel"
                    variant: TamselButton.Text
                    text: "Cancel"
                    Accessible.name: text
                    onClicked: cityDialog.close()
                }
                TamselButton {
                    objectName: "eventsCitySave"
                    text: "Save"
                    Accessible.name: text
                    onClicked: cityDialog.save()
                }
            }
        }
    }

    SnackBarHost {
        z: 200
        queue: boardState.snackBars
    }
}
