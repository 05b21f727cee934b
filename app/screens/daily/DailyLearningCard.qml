import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// The day's verified learning edition: in `compact` mode the one-line fact
// link, in `announcementMode` the announcement card, otherwise the full card
// of the "Daily edition" page. Opens the pages its flows ask for.
Item {
    id: card
    property bool compact: false
    property bool announcementMode: false
    property DailyEditionHandle retained: null
    property SnackBarQueue snacks: null
    readonly property DailyLearningCardState cardState: learningState

    implicitHeight: content.item ? (content.item as Item).implicitHeight : 0
    visible: implicitHeight > 0

    DailyLearningCardState {
        id: learningState
        objectName: "dailyLearningState"
        retained: card.retained
        onSnack: (text) => { if (card.snacks) card.snacks.show(text, "", 4000) }
        onEditionPageRequested: (edition) => {
            if (!AppPages.openAppPageFile(card, Qt.resolvedUrl("DailyEditionPage.qml"),
                                          { objectName: "dailyEditionPage", edition: edition }))
                edition.pageClosed()
        }
        onPracticeRequested: (source, factId, revision, releaseVersion) => {
            if (!AppPages.openAppPageFile(card, Qt.resolvedUrl("../discover/FactPracticeScreen.qml"),
                                          { objectName: "factPracticeScreen", factId: factId,
                                            revision: revision, releaseVersion: releaseVersion,
                                            source: source }))
                source.pageClosed()
        }
        onTopicRequested: (categoryId, topicId) => {
            AppPages.openAppPageFile(card, Qt.resolvedUrl("../forum/ForumTopicScreen.qml"),
                                     { objectName: "forumTopicScreen", categoryId: categoryId, topicId: topicId })
        }
        // The forum controller the card read is the shared one the page uses;
        // the day's sections go along so the page does not fetch them again.
        onForumRequested: (sections) => AppPages.openAppPageFile(card, Qt.resolvedUrl("../forum/ForumScreen.qml"),
                                                                 { objectName: "forumScreen", openProfile: false,
                                                                   sections: sections })
    }
    Component.onCompleted: learningState.start()

    Loader {
        id: content
        width: card.width
        sourceComponent: card.compact ? (learningState.hasEdition && !learningState.loading
                                         && !learningState.failed ? compactLink : null)
                       : learningState.loading ? progress
                       : learningState.failed ? failure
                       : !learningState.hasEdition ? null
                       : card.announcementMode ? announcementCard : fullCard
    }

    component Line: TamselText {
        width: parent ? parent.width : 0
        wrapMode: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    component LinkButton: TamselButton {
        variant: TamselButton.Text
        width: Math.min(implicitWidth, parent ? parent.width : implicitWidth)
    }

    // The views below reach the state by id; qmllint 6.4 cannot follow that.
    // qmllint disable unqualified
    Component {
        id: compactLink
        Pressable {
            objectName: "daily_fact_link"
            implicitHeight: linkRow.implicitHeight + 2 * TamselTheme.metrics.spacingS
            radius: TamselTheme.metrics.radiusCard
            color: "transparent"
            // Stays in the Tab chain while an open flow runs (focus may be on
            // it), but does nothing until the flow ends.
            opacity: learningState.opening ? 0.6 : 1
            Accessible.name: learningState.texts.compactText
            Accessible.description: learningState.opening ? "Not available yet" : ""
            onActivated: {
                if (learningState.opening)
                    return
                if (learningState.texts.discussionState === "available")
                    learningState.openCommunity(true, "")
                else
                    learningState.openEdition()
            }
            Row {
                id: linkRow
                x: TamselTheme.metrics.spacingS
                y: TamselTheme.metrics.spacingS
                width: parent.width - 2 * x
                spacing: TamselTheme.metrics.spacingS
                Icon {
                    name: learningState.texts.discussionState === "available" ? "forum" : "article"
                    color: TamselTheme.tms.buttonInk
                }
                TamselText {
                    width: linkRow.width - x
                    role: TamselText.Label
                    color: TamselTheme.tms.buttonInk
                    text: learningState.texts.compactText
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    Accessible.ignored: true
                }
            }
        }
    }

    Component {
        id: progress
        Item {
            implicitHeight: 4
            ProgressBar {
                objectName: "dailyLearningProgress"
                width: parent.width
                height: 4
                indeterminate: true
                Accessible.name: "Loading today’s fact"
            }
        }
    }

    Component {
        id: failure
        Column {
            spacing: TamselTheme.metrics.spacingS
            Line {
                objectName: "dailyLearningFailed"
                text: "Today’s fact could not load. Your Daily quiz is still available."
            }
            LinkButton {
                objectName: "dailyLearningRetry"
                text: "Retry fact"
                onClicked: learningState.load()
            }
        }
    }

    // The discussion's line or button, then the community sections.
    component Community: Column {
        spacing: TamselTheme.metrics.spacingS
        Line {
            objectName: "dailyDiscussionLine"
            visible: text.length > 0
            color: TamselTheme.tms.textSecondary
            text: learningState.texts.discussionLine
        }
        TamselButton {
            objectName: "dailyJoinDiscussion"
            visible: learningState.texts.discussionState === "available"
            variant: TamselButton.Outlined
            iconName: "forum"
            text: "Join this discussion"
            enabled: !learningState.opening
            Accessible.description: enabled ? "" : "Not available yet"
            onClicked: learningState.openCommunity(false, "")
        }
        Line {
            visible: learningState.texts.sections.count > 0
            role: TamselText.Label
            text: "Explore the community"
        }
        Flow {
            width: parent.width
            spacing: TamselTheme.metrics.spacingS
            Repeater {
                model: learningState.texts.sections
                delegate: TamselButton {
                    required property string key
                    required property string name
                    objectName: "dailySection_" + key
                    variant: TamselButton.Text
                    text: name
                    enabled: !learningState.opening
                    Accessible.description: enabled ? "" : "Not available yet"
                    onClicked: learningState.openCommunity(false, key)
                }
            }
        }
    }

    Component {
        id: announcementCard
        TamselCard {
            objectName: "dailyAnnouncementCard"
            highlighted: true
            Line { role: TamselText.Label; color: TamselTheme.tms.textSecondary; text: "Today’s announcement" }
            Line {
                objectName: "dailyAnnouncementTitle"
                role: TamselText.Title
                text: learningState.texts.announcementTitle
                Accessible.role: Accessible.Heading
            }
            Line { objectName: "dailyAnnouncementLead"; text: learningState.texts.announcementLead }
            Line { role: TamselText.Caption; color: TamselTheme.tms.textSecondary; text: learningState.texts.editionDayLine }
            TamselButton {
                objectName: "dailyReadEdition"
                variant: TamselButton.Outlined
                enabled: !learningState.opening
                text: learningState.opening ? "Checking today’s edition…" : "Read today’s fact and announcement"
                onClicked: learningState.openEdition()
            }
            Community { width: parent.width }
        }
    }

    Component {
        id: fullCard
        TamselCard {
            objectName: "dailyFullCard"
            highlighted: true
            Line {
                role: TamselText.Label
                color: TamselTheme.tms.textSecondary
                text: learningState.texts.updated ? "Today’s fact has an update" : "Today’s fact"
            }
            Line {
                objectName: "dailyFactTitle"
                role: TamselText.Headline
                text: learningState.texts.factTitle
                Accessible.role: Accessible.Heading
            }
            Line { objectName: "dailyFactClaim"; role: TamselText.Title; text: learningState.texts.factClaim }
            Line { objectName: "dailyFactExplanation"; text: learningState.texts.factExplanation }
            Line { role: TamselText.Label; text: "Sources" }
            Repeater {
                model: learningState.texts.factSources
                delegate: LinkButton {
                    required property int index
                    required property string label
                    required property string url
                    objectName: "dailyFactSource_" + index
                    text: label
                    onClicked: learningState.openSource(url)
                }
            }
            TamselButton {
                objectName: "dailyPractice"
                visible: !learningState.texts.updated
                iconName: "school"
                text: "Practice today’s fact"
                onClicked: learningState.practice()
            }
            Line {
                color: TamselTheme.tms.textSecondary
                role: TamselText.Caption
                text: learningState.texts.updated
                      ? "This fact was corrected after today’s edition went out. The corrected version is shown here."
                      : "Practice only. Your Daily score and streak stay unchanged."
            }
            Line {
                visible: learningState.texts.updated
                role: TamselText.Caption
                color: TamselTheme.tms.textSecondary
                text: "The original practice is unavailable. Your Daily score and streak stay unchanged."
            }
            DailyAnnouncementPanel { width: parent.width; cardState: learningState }
            Community { width: parent.width }
        }
    }
}
