import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// "Food fact": one revision of one fact, its review line, the way to
// practise it and every source check.
Rectangle {
    id: page
    property string factId
    property int revision
    // Empty: the current release.
    property string releaseVersion
    readonly property bool onStack: page.StackView.index > 0
    color: TamselTheme.tms.background
    Accessible.role: Accessible.Pane
    Accessible.name: "Food fact"

    SnackBarQueue { id: snacks }
    FactDetailScreenState {
        id: fact
        objectName: "factState"
        snackBars: snacks
        itemId: page.factId
        revision: page.revision
        releaseVersion: page.releaseVersion
    }
    Component.onCompleted: fact.start()

    component Gap: Item { width: 1 }
    component Line: TamselText {
        width: parent ? parent.width : 0
        wrapMode: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    TamselAppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Food fact"
        showBack: page.onStack
        onBackClicked: page.StackView.view.pop()
    }

    TamselBusyIndicator {
        objectName: "factLoading"
        anchors.centerIn: body
        visible: fact.view === "loading"
        running: visible
        Accessible.role: Accessible.Animation
        Accessible.name: "Loading"
    }
    Column {
        objectName: "factFailed"
        visible: fact.view === "failed"
        anchors.centerIn: body
        width: Math.min(body.width - 48, 480)
        spacing: TamselTheme.metrics.spacingL
        Line {
            objectName: "factFailedText"
            horizontalAlignment: Text.AlignHCenter
            text: "The fact library could not be loaded."
        }
        TamselButton {
            objectName: "factRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Try again"
            onClicked: fact.reload()
        }
    }
    Line {
        objectName: "factMissing"
        visible: fact.view === "missing"
        anchors.centerIn: body
        width: Math.min(body.width - 48, 480)
        horizontalAlignment: Text.AlignHCenter
        text: "This fact page is not available."
    }

    Item {
        id: body
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }

    ScrollPage {
        id: list
        objectName: "factList"
        visible: fact.view === "content"
        takesFocus: true
        Accessible.name: "Food fact"
        anchors.fill: body
        contentWidth: width
        contentHeight: column.height + 48
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: Math.min(760, list.width - 48)
            x: (list.width - width) / 2
            y: 24

            Line {
                objectName: "factOfflineNotice"
                visible: fact.offline
                topPadding: TamselTheme.metrics.spacingM
                bottomPadding: TamselTheme.metrics.spacingM
                color: TamselTheme.tms.textSecondary
                text: "Showing facts saved on this device. We couldn't check for updates."
            }
            Gap { height: 12; visible: !fact.offline }
            Line {
                objectName: "factRevision"
                role: TamselText.Label
                color: TamselTheme.tms.textSecondary
                text: fact.revisionLine
            }
            Gap { height: 8; visible: fact.earlierRevision }
            Line {
                objectName: "factEarlier"
                visible: fact.earlierRevision
                role: TamselText.Label
                color: TamselTheme.tms.textSecondary
                text: "An earlier revision of this fact."
            }
            Gap { height: 12 }
            Line {
                objectName: "factTitle"
                role: TamselText.Headline
                text: fact.title
                Accessible.role: Accessible.Heading
            }
            Gap { height: 16 }
            Line {
                objectName: "factClaim"
                role: TamselText.Title
                text: fact.claim
            }
            Gap { height: 16 }
            Line {
                objectName: "factExplanation"
                text: fact.explanation
            }
            Gap { height: 16; visible: fact.scopeLine.length > 0 }
            Line {
                objectName: "factScope"
                visible: text.length > 0
                text: fact.scopeLine
            }
            Gap { height: 12; visible: fact.reviewLine.length > 0 }
            Line {
                objectName: "factReview"
                visible: text.length > 0
                role: TamselText.Caption
                color: TamselTheme.tms.textSecondary
                text: fact.reviewLine
            }
            Gap { height: 24; visible: fact.canPractise }
            TamselButton {
                objectName: "factPractice"
                visible: fact.canPractise
                iconName: "school"
                text: "Practice this fact"
                onClicked: AppPages.openAppPageFile(page, Qt.resolvedUrl("FactPracticeScreen.qml"),
                                                    { objectName: "factPracticeScreen", factId: page.factId,
                                                      revision: page.revision, releaseVersion: fact.catalogVersion })
            }
            Gap { height: 8; visible: fact.canPractise }
            Line {
                visible: fact.canPractise
                role: TamselText.Caption
                color: TamselTheme.tms.textSecondary
                text: "Try the related questions, without changing your score."
            }
            Gap { height: 28 }
            Line {
                role: TamselText.Title
                text: "Explore the source"
                Accessible.role: Accessible.Heading
            }
            Repeater {
                model: fact.sources
                delegate: SourceCheckRow { width: parent ? parent.width : 0 }
                onItemAdded: function(index, item) {
                    (item as SourceCheckRow).openRequested.connect(url => fact.openSource(url))
                }
            }
        }
    }

    SnackBarHost {
        queue: snacks
        z: 2
    }
}
