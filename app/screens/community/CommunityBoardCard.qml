import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// One board item in its collapsible frame: collapsed, a one-line summary
// that expands on a press; expanded, the Collapse and Dismiss buttons over
// the item's card (poll, announcement, challenge, milestone or partner
// places).
Item {
    id: card
    required property int index
    required property string eventId
    required property string kind
    required property bool collapsed
    required property bool dismissible
    required property string summaryTitle
    required property string summaryDetail
    required property string question
    required property ValueListModelBase options
    required property bool voting
    required property string countLine
    required property string label
    required property string iconName
    required property string title
    required property string body
    required property string dateLine
    required property string actionLabel
    required property string actionIcon
    required property string placesTitle
    required property ValueListModelBase places
    required property bool blank
    property EventsTabState board: null

    objectName: "eventCard_" + eventId
    implicitHeight: collapsed ? summary.implicitHeight : expanded.implicitHeight

    // Collapsed: the whole surface expands the item.
    Pressable {
        id: summary
        objectName: "eventSummary_" + card.eventId
        visible: card.collapsed
        width: parent.width
        implicitHeight: summaryRow.implicitHeight + 2 * TamselTheme.metrics.spacingM
        radius: TamselTheme.metrics.radiusCard
        color: TamselTheme.tms.card
        border.width: 1
        border.color: TamselTheme.tms.cardBorder
        Accessible.name: card.summaryTitle
        Accessible.description: card.summaryDetail !== "" ? card.summaryDetail + ". Expand" : "Expand"
        onActivated: if (card.board) card.board.toggle(card.eventId)
        Row {
            id: summaryRow
            x: TamselTheme.metrics.spacingL
            width: parent.width - 2 * TamselTheme.metrics.spacingL
            anchors.verticalCenter: parent.verticalCenter
            spacing: TamselTheme.metrics.spacingS
            Column {
                width: parent.width - TamselTheme.metrics.iconSize - parent.spacing
                anchors.verticalCenter: parent.verticalCenter
                TamselText {
                    objectName: "eventSummaryTitle_" + card.eventId
                    width: parent.width
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: card.summaryTitle
                    Accessible.ignored: true
                }
                TamselText {
                    objectName: "eventSummaryDetail_" + card.eventId
                    visible: card.summaryDetail !== ""
                    width: parent.width
                    role: TamselText.Caption
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: TamselTheme.tms.textSecondary
                    text: card.summaryDetail
                    Accessible.ignored: true
                }
            }
            Icon {
                name: "expand_more"
                color: TamselTheme.tms.textSecondary
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    Column {
        id: expanded
        visible: !card.collapsed
        width: parent.width
        spacing: TamselTheme.metrics.spacingXS
        Row {
            anchors.right: parent.right
            spacing: TamselTheme.metrics.spacingXS
            FrameButton {
                objectName: "eventCollapse_" + card.eventId
                iconName: "expand_less"
                tip: "Collapse"
                onClicked: if (card.board) card.board.toggle(card.eventId)
            }
            FrameButton {
                objectName: "eventDismiss_" + card.eventId
                visible: card.dismissible
                iconName: "close"
                tip: "Dismiss"
                onClicked: if (card.board) card.board.dismiss(card.eventId)
            }
        }
        Loader {
            width: parent.width
            active: !card.collapsed && !card.blank
            visible: active
            sourceComponent: card.kind === "poll" ? pollCard
                           : card.kind === "local_partners" ? partnersCard : announcementCard
        }
    }

    component FrameButton: TamselButton {
        property string tip
        variant: TamselButton.Text
        text: ""
        Accessible.name: tip
        ToolTip.visible: hovered || visualFocus
        ToolTip.text: tip
    }

    component Surface: Rectangle {
        radius: TamselTheme.metrics.radiusCard
        color: TamselTheme.tms.card
        border.width: 1
        border.color: TamselTheme.tms.cardBorder
    }

    // The cards reach the frame by id; a Loader cannot make bound components
    // in Qt 6.4 and qmllint 6.4 cannot follow the ids without it.
    // qmllint disable unqualified
    Component {
        id: pollCard
        Surface {
            id: poll
            objectName: "eventPoll_" + card.eventId
            implicitHeight: pollBody.implicitHeight + 2 * TamselTheme.metrics.spacingL
            Column {
                id: pollBody
                x: TamselTheme.metrics.spacingL
                y: TamselTheme.metrics.spacingL
                width: parent.width - 2 * TamselTheme.metrics.spacingL
                spacing: TamselTheme.metrics.spacingS
                Row {
                    spacing: TamselTheme.metrics.spacingXS
                    Icon {
                        name: "bar_chart"
                        size: 18
                        color: TamselTheme.inkFor(TamselTheme.tms.accent, poll.color)
                    }
                    TamselText {
                        role: TamselText.Label
                        color: TamselTheme.inkFor(TamselTheme.tms.accent, poll.color)
                        text: "This week"
                        Accessible.ignored: true
                    }
                }
                TamselText {
                    objectName: "eventPollQuestion_" + card.eventId
                    width: parent.width
                    role: TamselText.Title
                    font.weight: Font.Bold
                    wrapMode: Text.WordWrap
                    text: card.question
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Repeater {
                    model: card.options
                    delegate: Pressable {
                        id: option
                        required property int index
                        required property string label
                        required property bool selected
                        required property int percent
                        required property bool tappable
                        objectName: "eventPollOption_" + card.eventId + "_" + index
                        width: pollBody.width
                        implicitHeight: Math.max(TamselTheme.metrics.touchTarget,
                                                 optionRow.implicitHeight + 2 * TamselTheme.metrics.spacingS)
                        radius: TamselTheme.metrics.radiusM
                        interactive: tappable
                        color: "transparent"
                        border.width: selected ? 2 : 1
                        border.color: selected ? TamselTheme.tms.accent
                                    : TamselTheme.withAlpha(TamselTheme.tms.textSecondary, percent >= 0 ? 40 : 80)
                        clip: true
                        // It clips its own bar: the ring runs inside the edge.
                        ringGap: -TamselTheme.metrics.focusRingWidth
                        Accessible.role: Accessible.RadioButton
                        Accessible.checkable: true
                        Accessible.checked: selected
                        Accessible.name: label + (percent >= 0 ? ", " + percent + "%" : "")
                        onActivated: if (card.board) card.board.vote(card.eventId, index)
                        Rectangle {
                            visible: option.percent >= 0
                            width: parent.width * Math.max(0, Math.min(100, option.percent)) / 100
                            height: parent.height
                            radius: parent.radius
                            color: TamselTheme.withAlpha(TamselTheme.tms.accent, option.selected ? 70 : 30)
                        }
                        Row {
                            id: optionRow
                            x: TamselTheme.metrics.spacingM
                            width: parent.width - 2 * TamselTheme.metrics.spacingM
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: TamselTheme.metrics.spacingS
                            Icon {
                                id: check
                                visible: option.selected
                                name: "check_circle"
                                size: 18
                                color: TamselTheme.inkFor(TamselTheme.tms.accent, poll.color)
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            TamselText {
                                width: parent.width - (check.visible ? check.width + parent.spacing : 0)
                                       - (share.visible ? share.width + parent.spacing : 0)
                                wrapMode: Text.WordWrap
                                font.weight: option.selected ? Font.Bold : Font.Medium
                                text: option.label
                                anchors.verticalCenter: parent.verticalCenter
                                Accessible.ignored: true
                            }
                            TamselText {
                                id: share
                                visible: option.percent >= 0
                                font.weight: Font.DemiBold
                                text: option.percent + "%"
                                anchors.verticalCenter: parent.verticalCenter
                                Accessible.ignored: true
                            }
                        }
                    }
                }
                TamselText {
                    objectName: "eventPollVoting_" + card.eventId
                    visible: card.voting
                    width: parent.width
                    color: TamselTheme.tms.textSecondary
                    text: "Recording your vote…"
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }
                TamselText {
                    objectName: "eventPollCount_" + card.eventId
                    visible: card.countLine !== ""
                    width: parent.width
                    role: TamselText.Caption
                    color: TamselTheme.tms.textSecondary
                    text: card.countLine
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }

    Component {
        id: announcementCard
        Surface {
            id: announcement
            objectName: "eventAnnouncement_" + card.eventId
            implicitHeight: announcementRow.implicitHeight + 2 * TamselTheme.metrics.spacingL
            clip: true
            // The vine, revealed from the bottom up once per appearance: the
            // clip keeps its lower `fraction` of the picture.
            Item {
                id: vineClip
                readonly property real fullHeight: announcement.height + 16
                x: -8
                width: vine.width
                height: Math.max(0, Math.min(1, reveal.fraction)) * fullHeight
                y: -8 + fullHeight - height
                clip: true
                // Drawn at its size like the home card's vines, rather than
                // as an image cached anew for every height the card takes.
                TintedSvg {
                    id: vine
                    y: vineClip.height - height
                    height: vineClip.fullHeight
                    width: height / 6
                    source: TamselTheme.assetUrl("assets/decorative/vine.svg")
                    opacity: 0.28
                    Accessible.ignored: true
                }
            }
            QtObject {
                id: reveal
                property real fraction: 0
            }
            NumberAnimation {
                target: reveal
                property: "fraction"
                from: 0
                to: 1
                duration: 1400 * TamselTheme.durationScale
                easing.type: Easing.OutCubic
                running: true
            }
            Row {
                id: announcementRow
                x: TamselTheme.metrics.spacingL
                y: TamselTheme.metrics.spacingL
                width: parent.width - 2 * TamselTheme.metrics.spacingL
                spacing: TamselTheme.metrics.spacingM
                Icon {
                    name: card.iconName
                    color: TamselTheme.inkFor(TamselTheme.tms.accent, announcement.color)
                }
                Column {
                    width: parent.width - TamselTheme.metrics.iconSize - parent.spacing
                    spacing: TamselTheme.metrics.spacingXS
                    TamselText {
                        role: TamselText.Label
                        font.weight: Font.Bold
                        color: TamselTheme.inkFor(TamselTheme.tms.accent, announcement.color)
                        text: card.label
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    TamselText {
                        objectName: "eventTitle_" + card.eventId
                        visible: card.title !== ""
                        width: parent.width
                        role: TamselText.Title
                        font.weight: Font.Bold
                        wrapMode: Text.WordWrap
                        text: card.title
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Item {
                        visible: card.title !== "" && card.body !== ""
                        width: 1
                        height: TamselTheme.metrics.spacingXS
                    }
                    TamselText {
                        objectName: "eventDate_" + card.eventId
                        visible: card.dateLine !== ""
                        width: parent.width
                        role: TamselText.Caption
                        color: TamselTheme.tms.textSecondary
                        text: card.dateLine
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    TamselText {
                        objectName: "eventBody_" + card.eventId
                        visible: card.body !== ""
                        width: parent.width
                        wrapMode: Text.WordWrap
                        text: card.body
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    TamselButton {
                        objectName: "eventAction_" + card.eventId
                        visible: card.actionLabel !== ""
                        variant: TamselButton.Outlined
                        iconName: card.actionIcon
                        text: card.actionLabel
                        Accessible.name: text
                        onClicked: if (card.board) card.board.openAction(card.eventId)
                    }
                }
            }
        }
    }

    Component {
        id: partnersCard
        Surface {
            id: partners
            objectName: "eventPartners_" + card.eventId
            implicitHeight: partnersBody.implicitHeight + 2 * TamselTheme.metrics.spacingL
            Column {
                id: partnersBody
                x: TamselTheme.metrics.spacingL
                y: TamselTheme.metrics.spacingL
                width: parent.width - 2 * TamselTheme.metrics.spacingL
                spacing: TamselTheme.metrics.spacingS
                Row {
                    width: parent.width
                    spacing: TamselTheme.metrics.spacingS
                    Icon {
                        name: "storefront"
                        color: TamselTheme.inkFor(TamselTheme.tms.accent, partners.color)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    TamselText {
                        objectName: "eventPartnersTitle_" + card.eventId
                        width: parent.width - TamselTheme.metrics.iconSize - change.width - 2 * parent.spacing
                        role: TamselText.Title
                        wrapMode: Text.WordWrap
                        text: card.placesTitle
                        anchors.verticalCenter: parent.verticalCenter
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    TamselButton {
                        id: change
                        objectName: "eventPartnersChange_" + card.eventId
                        variant: TamselButton.Text
                        text: "Change"
                        Accessible.name: "Change city"
                        anchors.verticalCenter: parent.verticalCenter
                        onClicked: if (card.board) card.board.askForCity()
                    }
                }
                TamselText {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    color: TamselTheme.tms.textSecondary
                    text: "Places we work with. They know us, we know them."
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Repeater {
                    model: card.places
                    delegate: Column {
                        id: place
                        required property int index
                        required property string name
                        required property bool allVegan
                        required property string line
                        required property string blurb
                        objectName: "eventPlace_" + card.eventId + "_" + index
                        width: partnersBody.width
                        spacing: TamselTheme.metrics.spacingXXS
                        Row {
                            spacing: TamselTheme.metrics.spacingS
                            TamselText {
                                strong: true
                                text: place.name
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                            Rectangle {
                                visible: place.allVegan
                                radius: height / 2
                                color: TamselTheme.withAlpha(TamselTheme.tms.accent, 40)
                                implicitWidth: badge.implicitWidth + 2 * TamselTheme.metrics.spacingS
                                implicitHeight: badge.implicitHeight + TamselTheme.metrics.spacingXS
                                TamselText {
                                    id: badge
                                    anchors.centerIn: parent
                                    role: TamselText.Caption
                                    text: "All vegan"
                                    Accessible.role: Accessible.StaticText
                                    Accessible.name: text
                                }
                            }
                        }
                        TamselText {
                            visible: text !== ""
                            width: parent.width
                            role: TamselText.Caption
                            wrapMode: Text.WordWrap
                            color: TamselTheme.tms.textSecondary
                            text: place.line
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        TamselText {
                            visible: text !== ""
                            width: parent.width
                            wrapMode: Text.WordWrap
                            text: place.blurb
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                }
            }
        }
    }
}
