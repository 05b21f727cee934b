pragma ComponentBehavior: Bound
import QtQuick
import Tamsel

// The discussion page: one page of posts, with paging, a reply and the
// actions on single posts. Posts are made as they scroll into view.
ForumPage {
    id: page
    property double categoryId: 0
    property double topicId: 0
    title: "Discussion"
    screen: topic
    // The reply and the posts' own actions work on the page as read; while
    // it is read again they wait, rather than take a click that does nothing.
    readonly property bool actionsOpen: !topic.busy && !topic.readerBusy

    ForumTopicState {
        id: topic
        objectName: "forumTopicState"
        categoryId: page.categoryId
        topicId: page.topicId
        onEditorRequested: (request) => page.openEditor(request)
        onCloseRequested: page.close()
        // A new page of posts starts at its title.
        onPageChanged: list.positionViewAtBeginning()
    }

    Column {
        id: heading
        x: (parent.width - width) / 2
        width: Math.min(parent.width - 40, 800)
        anchors.top: parent.top
        topPadding: TamselTheme.metrics.spacingXL
        bottomPadding: TamselTheme.metrics.spacingM
        spacing: TamselTheme.metrics.spacingM
        ForumStatus {
            width: parent.width
            screen: topic
        }
        TamselText {
            width: parent.width
            visible: !topic.pageShown
            wrapMode: Text.WordWrap
            text: "This discussion is not currently available."
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        TamselButton {
            objectName: "forumReloadTopic"
            visible: !topic.pageShown
            variant: TamselButton.Text
            text: "Reload discussion"
            enabled: topic.canReload
            onClicked: topic.reload()
        }
        TamselText {
            objectName: "forumTopicTitle"
            width: parent.width
            visible: topic.pageShown
            role: TamselText.Headline
            wrapMode: Text.WordWrap
            text: topic.title
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        TamselText {
            width: parent.width
            visible: topic.pageShown && topic.posts.count === 0
            text: "No posts here yet."
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    ListView {
        id: list
        objectName: "forumPostList"
        anchors.top: heading.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        // A short thread ends where its last post does, so the buttons below
        // follow it; a long one fills the room left and scrolls.
        height: Math.max(0, Math.min(contentHeight, parent.height - heading.height - closing.height))
        clip: true
        model: topic.posts
        spacing: TamselTheme.metrics.spacingM
        cacheBuffer: 400
        boundsBehavior: Flickable.StopAtBounds
        readonly property real columnWidth: Math.min(width - 40, 800)
        readonly property real columnX: (width - columnWidth) / 2
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_PageDown || event.key === Qt.Key_PageUp) {
                const step = (event.key === Qt.Key_PageDown ? 1 : -1) * list.height * 0.9
                list.contentY = Math.max(list.originY, Math.min(list.contentY + step,
                                         list.originY + list.contentHeight - list.height))
                event.accepted = true
            }
        }

        delegate: FocusScope {
            id: post
            required property int index
            required property var postId
            required property forumAuthorValue author
            required property string posted
            required property string html
            required property bool canEdit
            required property bool canDelete
            required property bool canReport
            required property bool canBlock
            objectName: "forumPost_" + index
            x: list.columnX
            width: list.columnWidth
            height: card.height
            // A control reached by Tab scrolls its post into view.
            onActiveFocusChanged: if (activeFocus) list.positionViewAtIndex(index, ListView.Contain)

            TamselCard {
                id: card
                width: parent.width
                Column {
                    width: parent.width
                    spacing: TamselTheme.metrics.spacingS
                    ForumAuthor {
                        width: parent.width
                        author: post.author
                    }
                    TamselText {
                        role: TamselText.Caption
                        color: TamselTheme.tms.textSecondary
                        text: post.posted
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    ForumContentView {
                        width: parent.width
                        html: post.html
                        link: page.link
                    }
                    Flow {
                        width: parent.width
                        spacing: TamselTheme.metrics.spacingS
                        TamselButton {
                            objectName: "forumEditPost_" + post.index
                            visible: post.canEdit
                            variant: TamselButton.Text
                            iconName: "edit"
                            text: "Edit your post"
                            enabled: page.actionsOpen
                            onClicked: topic.editPost(post.postId)
                        }
                        TamselButton {
                            objectName: "forumDeletePost_" + post.index
                            visible: post.canDelete
                            variant: TamselButton.Text
                            iconName: "delete"
                            text: "Delete your post"
                            enabled: page.actionsOpen
                            onClicked: topic.deletePost(post.postId)
                        }
                        TamselButton {
                            objectName: "forumReportPost_" + post.index
                            visible: post.canReport
                            variant: TamselButton.Text
                            iconName: "flag"
                            text: "Report post"
                            enabled: page.actionsOpen
                            onClicked: topic.reportPost(post.postId)
                        }
                        TamselButton {
                            objectName: "forumBlockAuthor_" + post.index
                            visible: post.canBlock
                            variant: TamselButton.Text
                            iconName: "block"
                            text: "Block author"
                            enabled: page.actionsOpen
                            onClicked: topic.blockAuthor(post.postId)
                        }
                    }
                }
            }
        }

    }

    Column {
        id: closing
        x: (parent.width - width) / 2
        width: Math.min(parent.width - 40, 800)
        anchors.top: list.bottom
        topPadding: TamselTheme.metrics.spacingM
        bottomPadding: TamselTheme.metrics.spacingXL
        spacing: TamselTheme.metrics.spacingM
        Flow {
            width: parent.width
            visible: topic.pageShown
            spacing: TamselTheme.metrics.spacingS
            TamselButton {
                objectName: "forumSignInToReply"
                visible: topic.signInToReply
                text: "Sign in or create account to reply"
                onClicked: topic.signIn()
            }
            TamselButton {
                objectName: "forumWriteReply"
                visible: topic.canReply
                text: "Write a reply"
                enabled: page.actionsOpen
                onClicked: topic.writeReply()
            }
            TamselButton {
                objectName: "forumRefreshTopic"
                variant: TamselButton.Text
                text: "Refresh from first page"
                enabled: !topic.readerBusy
                onClicked: topic.reload()
            }
            TamselButton {
                objectName: "forumNextPosts"
                visible: topic.nextPageShown
                variant: TamselButton.Outlined
                text: "Next page of posts"
                enabled: !topic.readerBusy
                onClicked: topic.nextPage()
            }
        }
        ForumLocalSaving {
            width: parent.width
            visible: topic.showLocalSaving
            screen: topic
        }
    }
}
