pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// The forum's home page, "Community forum": one category of discussions at
// a time, the categories, starting a discussion, the guidelines and the
// drafts kept on this device. Without a forum in this build it is the
// "Forum" page with the closed card. Entered for the profile, the profile
// form takes the home's place while the forum is open.
ForumPage {
    id: page
    property alias openProfile: home.openProfile
    // The day's sections, when the opener holds them.
    property alias sections: home.daySections
    readonly property bool showsProfile: home.openProfile && home.pageKind === "forum"
    readonly property ForumProfileForm profileForm: profileLoader.item as ForumProfileForm
    title: showsProfile ? "Your community profile" : home.title
    screen: profileForm ? profileForm.profile : home
    holdsBack: profileForm ? !profileForm.profile.canLeaveFreely : false
    onBackRequested: if (profileForm) profileForm.profile.leave()

    function openProfilePage() {
        AppPages.openAppPageFile(page, Qt.resolvedUrl("ForumProfileScreen.qml"), {
            objectName: "forumProfileScreen"
        })
    }

    ForumScreenState {
        id: home
        objectName: "forumHomeState"
        property bool openProfile: false
        onTopicReady: (categoryId, topicId) => AppPages.openAppPageFile(page, Qt.resolvedUrl("ForumTopicScreen.qml"), {
            objectName: "forumTopicScreen",
            categoryId: categoryId,
            topicId: topicId
        })
        onEditorRequested: (request) => page.openEditor(request)
        onProfileRequested: page.openProfilePage()
    }
    Component.onCompleted: home.start()

    actions: [
        TamselButton {
            objectName: "forumRefresh"
            visible: home.pageKind !== "unavailable" && !page.showsProfile
            variant: TamselButton.Text
            iconName: "refresh"
            text: ""
            enabled: home.pageKind === "closed" || !home.readerBusy
            Accessible.name: home.pageKind === "closed" ? "Check again" : "Refresh forum access"
            ToolTip.visible: hovered || visualFocus
            ToolTip.text: Accessible.name
            onClicked: home.refresh()
        }
    ]

    // Made by file, only while it is shown.
    onShowsProfileChanged: {
        if (showsProfile)
            profileLoader.setSource(Qt.resolvedUrl("ForumProfileForm.qml"))
        else
            profileLoader.source = ""
    }
    Loader {
        id: profileLoader
        anchors.fill: parent
    }
    Connections {
        target: page.profileForm
        function onCloseRequested() { page.close() }
    }

    ForumScroll {
        objectName: "forumHomeList"
        visible: !page.showsProfile

        ForumClosedCard {
            width: parent.width
            visible: home.pageKind !== "forum"
        }
        TamselText {
            objectName: "forumProfileUnavailable"
            width: parent.width
            visible: home.openProfile && home.pageKind !== "forum"
            wrapMode: Text.WordWrap
            text: home.profileUnavailableText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        ForumStatus {
            width: parent.width
            visible: home.pageKind === "forum"
            screen: home
        }
        TamselText {
            width: parent.width
            visible: home.pageKind === "forum"
            wrapMode: Text.WordWrap
            text: "Ask questions, swap ideas, and share discoveries."
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Column {
            width: parent.width
            visible: home.pageKind === "forum" && !home.signedIn && home.signInOffered
            spacing: TamselTheme.metrics.spacingS
            TamselText {
                width: parent.width
                wrapMode: Text.WordWrap
                text: "Read public discussions here. Sign in to comment. New here? Signing in creates your free account."
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            TamselButton {
                objectName: "forumSignIn"
                text: "Sign in or create account"
                onClicked: home.signIn()
            }
        }

        Column {
            id: category
            width: parent.width
            visible: home.pageKind === "forum" && home.categoryShown
            spacing: TamselTheme.metrics.spacingM
            TamselText {
                width: parent.width
                role: TamselText.Title
                wrapMode: Text.WordWrap
                text: home.categoryHeading
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            TamselButton {
                objectName: "forumStartDiscussion"
                visible: home.canStartDiscussion
                iconName: "add"
                text: "Start a discussion"
                enabled: !home.busy
                onClicked: home.startDiscussion()
            }
            TamselText {
                width: parent.width
                visible: home.showPostHint
                wrapMode: Text.WordWrap
                text: "Set up your public name in Your profile before you post."
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            TamselText {
                width: parent.width
                visible: home.topics.count === 0
                text: "No discussions here yet."
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Repeater {
                model: home.topics
                TamselCard {
                    id: topicCard
                    required property int index
                    required property var topicId
                    required property string title
                    required property forumAuthorValue author
                    width: category.width
                    Column {
                        width: parent.width
                        spacing: TamselTheme.metrics.spacingS
                        TamselText {
                            width: parent.width
                            role: TamselText.Subtitle
                            wrapMode: Text.WordWrap
                            text: topicCard.title
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        ForumAuthor {
                            width: parent.width
                            author: topicCard.author
                        }
                        TamselButton {
                            objectName: "forumReadTopic_" + topicCard.index
                            variant: TamselButton.Text
                            text: "Read discussion"
                            Accessible.description: topicCard.title
                            enabled: !home.readerBusy && home.canReadTopics
                            onClicked: home.readTopic(topicCard.topicId)
                        }
                    }
                }
            }
            Flow {
                width: parent.width
                spacing: TamselTheme.metrics.spacingS
                TamselButton {
                    objectName: "forumFirstPage"
                    visible: home.firstPageShown
                    variant: TamselButton.Text
                    text: "First page of discussions"
                    enabled: !home.readerBusy
                    onClicked: home.firstPage()
                }
                TamselButton {
                    objectName: "forumNextPage"
                    visible: home.nextPageShown
                    variant: TamselButton.Outlined
                    text: "Next page of discussions"
                    enabled: !home.readerBusy
                    onClicked: home.nextPage()
                }
            }
        }

        TamselButton {
            objectName: "forumYourProfile"
            visible: home.pageKind === "forum" && home.canShowProfile
            variant: TamselButton.Outlined
            iconName: "person"
            text: "Your profile"
            onClicked: page.openProfilePage()
        }
        TamselText {
            width: parent.width
            visible: home.pageKind === "forum" && home.categories.count > 0
            role: TamselText.Title
            text: "Browse categories"
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Flow {
            width: parent.width
            visible: home.pageKind === "forum"
            spacing: TamselTheme.metrics.spacingS
            Repeater {
                model: home.categories
                TamselButton {
                    required property int index
                    required property var categoryId
                    required property string label
                    objectName: "forumCategory_" + index
                    variant: TamselButton.Outlined
                    text: label
                    enabled: !home.readerBusy
                    onClicked: home.openCategory(categoryId)
                }
            }
        }
        TamselButton {
            objectName: "forumGuidelines"
            visible: home.pageKind === "forum"
            variant: TamselButton.Outlined
            iconName: "rule"
            text: "Community guidelines"
            onClicked: AppPages.openAppPageFile(page, Qt.resolvedUrl("ForumGuidelinesScreen.qml"), {
                objectName: "forumGuidelinesScreen",
                requireAgreement: false
            })
        }
        Repeater {
            model: home.pageKind === "forum" ? home.recentBlocks : null
            TamselButton {
                required property string profileId
                variant: TamselButton.Text
                text: "Unblock the profile you just blocked"
                enabled: home.canUnblock
                onClicked: home.unblock(profileId)
            }
        }
        ForumLocalSaving {
            width: parent.width
            visible: home.pageKind === "forum" && home.showLocalSaving
            screen: home
            Repeater {
                model: home.drafts
                TamselListRow {
                    required property int index
                    required property string draftKey
                    // Filled from the model's roles of these names.
                    required title
                    required subtitle
                    objectName: "forumDraft_" + index
                    width: parent ? parent.width : 0
                    horizontalPadding: TamselTheme.metrics.spacingM
                    verticalPadding: TamselTheme.metrics.spacingM
                    minimumContentHeight: 0
                    radius: TamselTheme.metrics.radiusCard
                    color: TamselTheme.tms.card
                    titleRole: TamselText.Label
                    titleStrong: false
                    onActivated: home.resumeDraft(draftKey)
                }
            }
        }
    }
}
