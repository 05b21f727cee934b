import QtQuick
import Tamsel

// The "You" tab: entries to the player's progress, referrals, forum profile
// and settings.
Rectangle {
    id: tab
    objectName: "youTab"
    color: TamselTheme.tms.background
    Accessible.role: Accessible.Pane
    Accessible.name: "You"

    YouTabState { id: youState }
    Component.onCompleted: youState.start()

    TamselAppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "You"
    }

    ScrollPage {
        id: list
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: column.height + 40

        Column {
            id: column
            objectName: "youColumn"
            // A bounded column, centred on wide windows.
            x: (list.width - width) / 2
            y: 20
            width: Math.min(list.width - 40, TamselTheme.metrics.readingWidth)

            TamselText {
                width: parent.width
                role: TamselText.Headline
                text: "Your Tamsel"
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Item { width: 1; height: 12 }
            TamselText {
                width: parent.width
                role: TamselText.Body
                wrapMode: Text.WordWrap
                color: TamselTheme.tms.textSecondary
                objectName: "youIntro"
                text: youState.introText
            }
            Item { width: 1; height: 20 }

            TamselListRow {
                objectName: "you_progress"
                width: parent.width
                iconName: "bar_chart"
                title: "Your progress"
                subtitle: "Stats, streaks and category mastery"
                carded: true
                trailingIcon: "chevron_right"
                onActivated: AppPages.openAppPageFile(tab, Qt.resolvedUrl("../stats/StatsScreen.qml"),
                                                     { objectName: "you_progress_page" })
            }
            Item { width: 1; height: TamselTheme.metrics.spacingM }
            TamselListRow {
                objectName: "you_referrals"
                width: parent.width
                iconName: "people"
                title: "Referrals"
                subtitle: "Your invitations and recognition"
                carded: true
                trailingIcon: "chevron_right"
                onActivated: AppPages.openAppPageFile(tab, Qt.resolvedUrl("../referrals/ReferralsScreen.qml"),
                                                     { objectName: "you_referrals_page" })
            }
            Item { width: 1; height: TamselTheme.metrics.spacingM }
            TamselListRow {
                objectName: "you_forum_profile"
                width: parent.width
                iconName: "person"
                title: "Forum profile"
                subtitle: "Review your public name and visibility"
                note: youState.forumProfileNote
                noteItem.objectName: "you_forum_profile_note"
                carded: true
                // The Community tab leads to the forum home; this row to the profile.
                onActivated: AppPages.openAppPageFile(tab, Qt.resolvedUrl("../forum/ForumScreen.qml"),
                                                   { objectName: "you_forum_profile_page", openProfile: true })
            }
            Item { width: 1; height: TamselTheme.metrics.spacingM }
            TamselListRow {
                objectName: "you_settings"
                width: parent.width
                iconName: "settings"
                title: "Account and settings"
                subtitle: youState.settingsSubtitle
                subtitleItem.objectName: "you_settings_subtitle"
                carded: true
                trailingIcon: "chevron_right"
                onActivated: AppPages.openAppPageFile(tab, Qt.resolvedUrl("../settings/SettingsScreen.qml"),
                                                     { objectName: "you_settings_page" })
            }
        }
    }
}
