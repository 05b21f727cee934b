import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// The Discover tab: the scan entry card, then the published collection of
// the current learning release: its stories, searched and filtered by type,
// or the fact pages of a release without editorial collection.
Rectangle {
    id: tab
    objectName: "discoverTab"
    color: TamselTheme.tms.background
    Accessible.role: Accessible.Pane
    Accessible.name: "Discover"

    DiscoverTabState {
        id: discover
        objectName: "discoverState"
    }
    Component.onCompleted: discover.start()

    // Back at the place the list was left, once it is long enough to show it.
    property bool scrollRestored: false
    function restoreScroll() {
        if (scrollRestored || (discover.view !== "stories" && discover.view !== "facts"))
            return
        const kept = discover.keptScroll()
        const most = Math.max(0, list.contentHeight - list.height)
        list.contentY = Math.min(kept, most)
        if (most >= kept)
            scrollRestored = true
    }

    function openFact(factId, revision) {
        AppPages.openAppPageFile(tab, Qt.resolvedUrl("FactDetailScreen.qml"),
                                 { objectName: "factDetailScreen", factId: factId, revision: revision,
                                   releaseVersion: discover.releaseVersion })
    }
    function openStory(itemId, revision) {
        AppPages.openAppPageFile(tab, Qt.resolvedUrl("EditorialDetailScreen.qml"),
                                 { objectName: "editorialDetailScreen", itemId: itemId, revision: revision,
                                   releaseVersion: discover.releaseVersion })
    }

    TamselAppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Discover"
    }

    ScrollPage {
        id: list
        objectName: "discoverList"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: column.height + 40
        onContentHeightChanged: {
            tab.restoreScroll()
            // A shorter list (a filter, a search) never leaves the view past its end.
            const most = Math.max(0, contentHeight - height)
            if (contentY > most)
                contentY = most
        }
        onContentYChanged: if (tab.scrollRestored) discover.keepScroll(contentY)
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: Math.min(840, list.width - 40)
            x: (list.width - width) / 2
            y: 20

            Item {
                id: scanSlot
                objectName: "scanEntrySlot"
                width: parent.width
                implicitHeight: childrenRect.height
                height: implicitHeight
                ScanEntryCard { width: parent.width }
            }
            Item { width: 1; height: scanSlot.height > 0 ? 36 : 0 }

            // Loading: a spinner of fixed height, so nothing jumps when the list comes.
            Item {
                visible: discover.view === "loading"
                width: parent.width
                height: visible ? 120 : 0
                TamselBusyIndicator {
                    objectName: "discoverLoading"
                    anchors.centerIn: parent
                    running: parent.visible
                    Accessible.role: Accessible.Animation
                    Accessible.name: "Loading published Discover collection"
                }
            }

            Column {
                objectName: "discoverFailed"
                visible: discover.view === "failed"
                width: parent.width
                spacing: TamselTheme.metrics.spacingL
                TamselText {
                    objectName: "discoverFailedText"
                    width: parent.width
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    text: discover.failedText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                TamselButton {
                    objectName: "discoverRetry"
                    visible: discover.offersRetry
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Try again"
                    onClicked: discover.reload()
                }
            }

            // What a release served from the device's cache says first.
            TamselText {
                objectName: "discoverOfflineNotice"
                visible: discover.offline
                width: parent.width
                topPadding: TamselTheme.metrics.spacingM
                bottomPadding: TamselTheme.metrics.spacingM
                wrapMode: Text.WordWrap
                color: TamselTheme.tms.textSecondary
                text: "Showing facts saved on this device. We couldn't check for updates."
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Item {
                width: 1
                height: 12
                visible: !discover.offline && (discover.view === "stories" || discover.view === "facts")
            }

            Column {
                objectName: "discoverStories"
                visible: discover.view === "stories"
                width: parent.width
                spacing: TamselTheme.metrics.spacingM

                TamselText {
                    width: parent.width
                    role: TamselText.Headline
                    text: "Learn"
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                TamselTextField {
                    objectName: "discoverSearch"
                    width: parent.width
                    placeholderText: "Search Discover"
                    placeholderTextColor: TamselTheme.tms.textSecondary
                    iconName: "search"
                    iconSize: 22
                    outline: TamselTheme.tms.cardBorder
                    padding: TamselTheme.metrics.spacingM
                    leftPadding: (TamselTheme.metrics.spacingXXXXL + TamselTheme.metrics.spacingXS)
                    onTextChanged: discover.query = text
                }
                Flow {
                    objectName: "discoverFilter"
                    visible: discover.showsFilter
                    width: parent.width
                    spacing: TamselTheme.metrics.spacingS
                    Accessible.role: Accessible.Grouping
                    Accessible.name: "Filter Discover by content type"
                    Repeater {
                        model: discover.chips
                        delegate: DiscoverFilterChip {}
                        // A delegate sees only its row; the tab applies the choice.
                        onItemAdded: function(index, item) {
                            (item as DiscoverFilterChip).chosen.connect(key => discover.chooseType(key))
                        }
                    }
                }
                TamselText {
                    objectName: "discoverEmpty"
                    visible: text.length > 0
                    width: parent.width
                    wrapMode: Text.WordWrap
                    color: TamselTheme.tms.textSecondary
                    text: discover.view === "stories" ? discover.emptyText : ""
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Repeater {
                    model: discover.stories
                    delegate: EditorialCard { width: parent ? parent.width : 0 }
                    onItemAdded: function(index, item) {
                        const card = item as EditorialCard
                        card.tapped.connect(() => {
                            if (card.opensFact)
                                tab.openFact(card.targetId, card.targetRevision)
                            else
                                tab.openStory(card.itemId, card.targetRevision)
                        })
                    }
                }
            }

            Column {
                objectName: "discoverFacts"
                visible: discover.view === "facts"
                width: parent.width
                spacing: TamselTheme.metrics.spacingM
                TamselText {
                    objectName: "discoverFactsEmpty"
                    visible: text.length > 0
                    width: parent.width
                    topPadding: TamselTheme.metrics.spacingXXL
                    bottomPadding: TamselTheme.metrics.spacingXXL
                    wrapMode: Text.WordWrap
                    color: TamselTheme.tms.textSecondary
                    text: discover.view === "facts" ? discover.emptyText : ""
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Repeater {
                    model: discover.facts
                    delegate: FactListTile { width: parent ? parent.width : 0 }
                    onItemAdded: function(index, item) {
                        (item as FactListTile).tapped.connect((factId, revision) => tab.openFact(factId, revision))
                    }
                }
            }
        }
    }
}
