import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// The "You" tab: entries to the player's progress, referrals, forum profile
// and settings.
Rectangle {
    id: tab
    objectName: "youTab"
    color: TamselTheme.tms.background
    Accessible.role: Accessible.Pane
    Accessible.name: "You"

    YouTabState {
        id: youState
        referrals: Services.referrals
        lifecycle: Services.lifecycle
    }
    Component.onCompleted: youState.start()

    // The screens these rows open come with their own work; until then each
    // opens a page with its title.
    Component {
        id: pendingPage
        TabPlaceholderPage {}
    }
    function open(title, name) {
        AppPages.openAppPage(tab, pendingPage, { title: title, objectName: name })
    }

    TamselAppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "You"
    }

    Flickable {
        id: list
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: column.height + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            x: 20
            y: 20
            width: list.width - 40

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
                text: "Your quiz progress stays on this device. Sign in and manage your account in Settings."
            }
            Item { width: 1; height: 20 }

            Repeater {
                model: [
                    { name: "you_progress", icon: "bar_chart", title: "Your progress",
                      subtitle: "Stats, streaks and category mastery", chevron: true, page: "Your Stats" },
                    { name: "you_referrals", icon: "people", title: "Referrals",
                      subtitle: "Your invitations and recognition", chevron: true, page: "Referrals" },
                    { name: "you_forum_profile", icon: "person", title: "Forum profile",
                      subtitle: "Review your public name and visibility", chevron: false, page: "Forum" },
                    { name: "you_settings", icon: "settings", title: "Account and settings",
                      subtitle: "Sign-in, sounds, theme and preferences", chevron: true, page: "Settings" }
                ]
                delegate: Item {
                    id: entry
                    required property var modelData
                    width: column.width
                    height: card.height + TamselTheme.metrics.spacingM

                    TamselCard {
                        id: card
                        width: parent.width
                        Item {
                            width: parent.width
                            height: Math.max(texts.height, TamselTheme.metrics.touchTarget)
                            Icon {
                                id: leading
                                anchors.left: parent.left
                                anchors.verticalCenter: parent.verticalCenter
                                name: entry.modelData.icon
                            }
                            Column {
                                id: texts
                                anchors.left: leading.right
                                anchors.leftMargin: TamselTheme.metrics.spacingL
                                anchors.right: chevron.left
                                anchors.rightMargin: TamselTheme.metrics.spacingS
                                anchors.verticalCenter: parent.verticalCenter
                                TamselText {
                                    width: parent.width
                                    role: TamselText.Body
                                    strong: true
                                    text: entry.modelData.title
                                    elide: Text.ElideRight
                                }
                                TamselText {
                                    width: parent.width
                                    role: TamselText.Caption
                                    color: TamselTheme.tms.textSecondary
                                    text: entry.modelData.subtitle
                                    wrapMode: Text.WordWrap
                                }
                            }
                            Icon {
                                id: chevron
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                visible: entry.modelData.chevron
                                width: visible ? implicitWidth : 0
                                name: "chevron_right"
                                color: TamselTheme.tms.textSecondary
                            }
                        }
                    }
                    AbstractButton {
                        id: rowButton
                        objectName: entry.modelData.name
                        anchors.fill: card
                        focusPolicy: Qt.StrongFocus
                        Accessible.role: Accessible.Button
                        Accessible.name: entry.modelData.title
                        Accessible.description: entry.modelData.subtitle
                        onClicked: tab.open(entry.modelData.page, entry.modelData.name + "_page")
                        background: Rectangle {
                            radius: TamselTheme.theme.cardRadius
                            color: "transparent"
                            border.width: rowButton.visualFocus ? TamselTheme.metrics.focusRingWidth : 0
                            border.color: TamselTheme.tms.text
                        }
                    }
                }
            }
        }
    }
}
