import QtQuick
import Tamsel

// The page of play modes for several players, the way into the live rooms.
// It holds nothing of its own.
Rectangle {
    id: tab
    objectName: "playTab"
    color: TamselTheme.tms.background
    Accessible.role: Accessible.Pane
    Accessible.name: "Play"

    function openLiveRoom() {
        AppPages.openAppPageFile(tab, Qt.resolvedUrl("../room/RoomQuizScreen.qml"))
    }

    // One play mode: a card holding one row; without an action it is
    // disabled: dimmed, and it takes no press.
    component ModeCard: Pressable {
        id: card
        property string iconName
        property string title
        property string subtitle
        property string actionLabel
        property bool available: true

        width: parent ? parent.width : 0
        height: row.height + 2 * TamselTheme.metrics.paddingCard
        radius: TamselTheme.metrics.radiusCard
        color: TamselTheme.tms.card
        border.width: TamselTheme.cardBorderWidth
        border.color: TamselTheme.tms.cardBorder
        interactive: available
        enabled: available
        opacity: available ? 1 : 0.6
        Accessible.name: title
        Accessible.description: available ? subtitle + ". " + actionLabel : subtitle + ". Not available yet"

        Item {
            id: row
            x: TamselTheme.metrics.paddingCard
            y: TamselTheme.metrics.paddingCard
            width: parent.width - 2 * TamselTheme.metrics.paddingCard
            height: Math.max(texts.height, TamselTheme.metrics.touchTarget)
            Icon {
                id: leading
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                name: card.iconName
                color: card.available ? TamselTheme.tms.slot(7) : TamselTheme.tms.slot(8)
            }
            Column {
                id: texts
                anchors.left: leading.right
                anchors.leftMargin: TamselTheme.metrics.spacingL
                anchors.right: trailing.left
                anchors.rightMargin: TamselTheme.metrics.spacingM
                anchors.verticalCenter: parent.verticalCenter
                TamselText {
                    width: parent.width
                    role: TamselText.Body
                    strong: true
                    text: card.title
                    wrapMode: Text.WordWrap
                    Accessible.ignored: true
                }
                TamselText {
                    width: parent.width
                    role: TamselText.Caption
                    color: TamselTheme.tms.textSecondary
                    text: card.subtitle
                    wrapMode: Text.WordWrap
                    Accessible.ignored: true
                }
            }
            Row {
                id: trailing
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: TamselTheme.metrics.spacingXS
                TamselText {
                    visible: card.available
                    anchors.verticalCenter: parent.verticalCenter
                    role: TamselText.Label
                    color: TamselTheme.tms.buttonInk
                    text: card.actionLabel
                    Accessible.ignored: true
                }
                Icon {
                    visible: card.available
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron_right"
                    color: TamselTheme.tms.textSecondary
                }
                Rectangle {
                    visible: !card.available
                    anchors.verticalCenter: parent.verticalCenter
                    width: chipText.implicitWidth + 2 * TamselTheme.metrics.paddingChipX
                    height: chipText.implicitHeight + 2 * TamselTheme.metrics.paddingChipY
                    radius: height / 2
                    color: TamselTheme.tms.track
                    TamselText {
                        id: chipText
                        anchors.centerIn: parent
                        role: TamselText.Caption
                        strong: true
                        color: TamselTheme.tms.textSecondary
                        text: card.actionLabel
                        Accessible.ignored: true
                    }
                }
            }
        }
    }

    TamselAppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Play"
    }

    ScrollPage {
        id: list
        objectName: "playList"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: column.height + 2 * TamselTheme.metrics.spacingXXL

        Column {
            id: column
            x: (list.width - width) / 2
            y: TamselTheme.metrics.spacingXL
            width: Math.min(list.width - 2 * TamselTheme.metrics.spacingXL, 720)
            spacing: TamselTheme.metrics.spacingL

            TamselText {
                width: parent.width
                role: TamselText.Headline
                strong: true
                wrapMode: Text.WordWrap
                text: "Quiz together"
                Accessible.role: Accessible.Heading
            }
            TamselText {
                width: parent.width
                wrapMode: Text.WordWrap
                color: TamselTheme.tms.slot(8)
                text: "One person hosts, shares a code, and advances the questions. Everyone answers on their own device."
            }
            ModeCard {
                objectName: "play_live_room"
                iconName: "public"
                title: "Live Room"
                subtitle: "Private host-code play over the internet · Nakama-relayed"
                actionLabel: "Open"
                onActivated: tab.openLiveRoom()
            }
            ModeCard {
                objectName: "play_nearby_room"
                iconName: "wifi_tethering"
                title: "Nearby Room"
                subtitle: "Future device-to-device adapter · not available in this build"
                actionLabel: "Later"
                available: false
            }
            TamselText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                role: TamselText.Caption
                wrapMode: Text.WordWrap
                color: TamselTheme.tms.slot(8)
                text: "Private canary: live room scores stay on this device and affect no rankings, rewards or inventory."
            }
        }
    }
}
