import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// "Discover story": one revision of one editorial item with its context,
// statements, attribution and permissions, and every source.
Rectangle {
    id: page
    property string itemId
    property int revision
    property string releaseVersion
    readonly property bool onStack: page.StackView.index > 0
    color: TamselTheme.tms.background
    Accessible.role: Accessible.Pane
    Accessible.name: "Discover story"

    SnackBarQueue { id: snacks }
    EditorialDetailScreenState {
        id: story
        objectName: "storyState"
        snackBars: snacks
        itemId: page.itemId
        revision: page.revision
        releaseVersion: page.releaseVersion
    }
    Component.onCompleted: story.start()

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
        title: "Discover story"
        showBack: page.onStack
        onBackClicked: page.StackView.view.pop()
    }
    Item {
        id: body
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }

    TamselBusyIndicator {
        objectName: "storyLoading"
        anchors.centerIn: body
        visible: story.view === "loading"
        running: visible
        Accessible.role: Accessible.Animation
        Accessible.name: "Loading"
    }
    Column {
        objectName: "storyFailed"
        visible: story.view === "failed"
        anchors.centerIn: body
        width: Math.min(body.width - 48, 480)
        spacing: TamselTheme.metrics.spacingL
        Line {
            objectName: "storyFailedText"
            horizontalAlignment: Text.AlignHCenter
            text: "This published story could not be loaded."
        }
        TamselButton {
            objectName: "storyRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Try again"
            onClicked: story.reload()
        }
    }
    Line {
        objectName: "storyMissing"
        visible: story.view === "missing"
        anchors.centerIn: body
        width: Math.min(body.width - 48, 480)
        horizontalAlignment: Text.AlignHCenter
        text: "This story is unavailable or withdrawn."
    }

    ScrollPage {
        id: list
        objectName: "storyList"
        visible: story.view === "content"
        takesFocus: true
        Accessible.name: "Discover story"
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
                objectName: "storyOffline"
                visible: story.offline
                color: TamselTheme.tms.textSecondary
                text: "Saved on this device. We couldn't check for updates."
            }
            Gap { height: 16; visible: story.offline }
            Line {
                objectName: "storyKind"
                role: TamselText.Label
                color: TamselTheme.tms.accent
                text: story.kindLabel
            }
            Line {
                objectName: "storyRevision"
                role: TamselText.Caption
                color: TamselTheme.tms.textSecondary
                text: story.revisionLine
            }
            Line {
                objectName: "storyEarlier"
                visible: story.earlierPublication
                role: TamselText.Caption
                color: TamselTheme.tms.textSecondary
                text: "An earlier retained publication. Current information may differ."
            }
            Gap { height: 12 }
            Line {
                objectName: "storyTitle"
                role: TamselText.Headline
                text: story.title
                Accessible.role: Accessible.Heading
            }
            Gap { height: 12 }
            Line {
                objectName: "storySummary"
                role: TamselText.Title
                text: story.summary
            }
            Gap { height: 16 }
            Line {
                objectName: "storyPublished"
                role: TamselText.Caption
                color: TamselTheme.tms.textSecondary
                text: story.publishedLine
            }
            Line {
                objectName: "storyReviewed"
                role: TamselText.Caption
                color: TamselTheme.tms.textSecondary
                text: story.reviewedLine
            }
            Gap { height: 16; visible: story.contextLines.count > 0 }
            Repeater {
                model: story.contextLines
                delegate: Item {
                    id: contextLine
                    required property string text
                    required property string style
                    required property int index
                    width: parent ? parent.width : 0
                    implicitHeight: lineText.implicitHeight
                    height: implicitHeight
                    Line {
                        id: lineText
                        objectName: "storyContext_" + contextLine.index
                        text: contextLine.text
                        topPadding: contextLine.style === "bullet" && contextLine.index > 0 ? TamselTheme.metrics.spacingS
                                  : contextLine.style === "heading" ? 12 : 0
                        role: contextLine.style === "heading" ? TamselText.Subtitle : TamselText.Body
                        Accessible.role: contextLine.style === "heading" ? Accessible.Heading : Accessible.StaticText
                    }
                }
            }
            Gap { height: 16; visible: story.correctionLine.length > 0 }
            Line {
                objectName: "storyCorrection"
                visible: text.length > 0
                text: story.correctionLine
            }
            Repeater {
                model: story.blocks
                delegate: Column {
                    id: block
                    required property string label
                    required property string text
                    required property string sourcesLine
                    required property int index
                    objectName: "storyBlock_" + index
                    width: parent ? parent.width : 0
                    topPadding: TamselTheme.metrics.spacingXXL
                    Line { text: block.label; role: TamselText.Label; color: TamselTheme.tms.accent }
                    Gap { height: 8 }
                    Line { text: block.text }
                    Line {
                        visible: text.length > 0
                        topPadding: TamselTheme.metrics.spacingXS
                        text: block.sourcesLine
                        role: TamselText.Caption
                        color: TamselTheme.tms.textSecondary
                    }
                }
            }
            Gap { height: 24 }
            Line {
                role: TamselText.Title
                text: "Attribution and permissions"
                Accessible.role: Accessible.Heading
            }
            Line { objectName: "storyRights"; text: story.rightsLine }
            Line { objectName: "storyScope"; text: story.scopeLine; color: TamselTheme.tms.textSecondary }
            Column {
                visible: story.linkLabel.length > 0
                width: parent.width
                topPadding: TamselTheme.metrics.spacingL
                spacing: TamselTheme.metrics.spacingS
                Line {
                    text: "This published link does not provide a signed-in forum session or record participation."
                    color: TamselTheme.tms.textSecondary
                }
                TamselButton {
                    objectName: "storyContextLink"
                    variant: TamselButton.Outlined
                    iconName: "open_in_new"
                    text: story.linkLabel
                    Accessible.description: "Opens in your browser"
                    onClicked: story.openSource(story.linkUrl)
                }
            }
            Gap { height: 24 }
            Line {
                role: TamselText.Title
                text: "Sources"
                Accessible.role: Accessible.Heading
            }
            Repeater {
                model: story.sources
                delegate: SourceCheckRow { width: parent ? parent.width : 0 }
                onItemAdded: function(index, item) {
                    (item as SourceCheckRow).openRequested.connect(url => story.openSource(url))
                }
            }
        }
    }

    SnackBarHost {
        queue: snacks
        z: 2
    }
}
