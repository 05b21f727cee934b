import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// "Your Stats": the title with the way to the next one, four headline
// numbers, category mastery and milestones.
Rectangle {
    id: page
    objectName: "statsScreen"
    readonly property bool onStack: page.StackView.index > 0
    readonly property bool wide: width > 600
    color: TamselTheme.tms.background
    Accessible.role: Accessible.Pane
    Accessible.name: "Your Stats"

    StatsScreenState {
        id: statsState
        objectName: "statsState"
    }

    component Bar: Rectangle {
        id: barTrack
        property real value: 0
        property color fill: TamselTheme.tms.accent
        height: 8
        radius: height / 2
        color: TamselTheme.tms.track
        Rectangle {
            width: barTrack.width * Math.max(0, Math.min(1, barTrack.value))
            height: barTrack.height
            radius: barTrack.radius
            color: barTrack.fill
        }
    }

    TamselAppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Your Stats"
        showBack: page.onStack
        onBackClicked: page.StackView.view.pop()
    }

    // Text only: Tab stops on the page so the keys scroll it.
    ScrollPage {
        id: list
        objectName: "statsList"
        takesFocus: true
        Accessible.name: "Your Stats"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: column.height + 2 * column.y

        Column {
            id: column
            objectName: "statsColumn"
            readonly property real gap: page.wide ? TamselTheme.metrics.spacingXXL : TamselTheme.metrics.spacingL
            // A bounded column, centred on wide windows.
            x: (list.width - width) / 2
            y: gap
            width: Math.min(list.width - 2 * gap, TamselTheme.metrics.readingWidth)
            spacing: gap

            // Title card
            TamselCard {
                objectName: "statsTitleCard"
                width: parent.width
                Row {
                    width: parent.width
                    spacing: TamselTheme.metrics.spacingL
                    AwardPicture {
                        id: titleIcon
                        objectName: "statsTitleArt"
                        anchors.verticalCenter: parent.verticalCenter
                        width: page.wide ? 64 : 48
                        height: width
                        art: statsState.titleArt
                        animation: statsState.titleAnimation
                        fallbackColor: TamselTheme.tms.accent
                    }
                    Column {
                        width: parent.width - titleIcon.width - parent.spacing
                        anchors.verticalCenter: parent.verticalCenter
                        TamselText {
                            objectName: "statsTitle"
                            width: parent.width
                            role: page.wide ? TamselText.Headline : TamselText.Title
                            strong: true
                            wrapMode: Text.WordWrap
                            text: statsState.title
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        TamselText {
                            width: parent.width
                            role: TamselText.Body
                            wrapMode: Text.WordWrap
                            color: TamselTheme.tms.textSecondary
                            text: statsState.subtitle
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                }
                TamselText {
                    objectName: "statsNextTitle"
                    width: parent.width
                    visible: statsState.hasNextTitle
                    role: TamselText.Label
                    color: TamselTheme.tms.accent
                    wrapMode: Text.WordWrap
                    text: statsState.nextTitleLine
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Bar {
                    width: parent.width
                    visible: statsState.hasNextTitle
                    value: statsState.titleProgress
                    Accessible.role: Accessible.ProgressBar
                    Accessible.name: statsState.titleProgressText
                }
                TamselText {
                    objectName: "statsTitleProgress"
                    width: parent.width
                    visible: statsState.hasNextTitle
                    role: TamselText.Caption
                    color: TamselTheme.tms.textSecondary
                    text: statsState.titleProgressText
                }
            }

            // Headline numbers
            Grid {
                id: cards
                width: parent.width
                columns: 2
                spacing: TamselTheme.metrics.spacingM
                Repeater {
                    model: statsState.statCards
                    delegate: TamselCard {
                        id: statCard
                        required property string label
                        required property string value
                        required property string icon
                        required property int index
                        objectName: "statsCard_" + index
                        width: (parent ? parent.width - TamselTheme.metrics.spacingM : 0) / 2
                        height: width / (Window.width > 600 ? 2 : 1.5)
                        centreContent: true
                        Accessible.role: Accessible.StaticText
                        Accessible.name: label + ": " + value
                        Icon {
                            name: statCard.icon
                            color: TamselTheme.tms.accent
                        }
                        TamselText {
                            width: parent.width
                            role: Window.width > 600 ? TamselText.Display : TamselText.Headline
                            strong: true
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 12
                            text: statCard.value
                            // The card reads label and value together.
                            Accessible.ignored: true
                        }
                        TamselText {
                            width: parent.width
                            role: TamselText.Caption
                            color: TamselTheme.tms.textSecondary
                            text: statCard.label
                            Accessible.ignored: true
                        }
                    }
                }
            }

            TamselText {
                role: TamselText.Title
                strong: true
                text: "Category Mastery"
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Column {
                width: parent.width
                spacing: TamselTheme.metrics.spacingS
                Repeater {
                    model: statsState.categoryRows
                    delegate: TamselCard {
                        id: mastery
                        required property string key
                        required property string badge
                        required property string accuracy
                        required property string count
                        required property real progress
                        required property bool unlocked
                        required property string art
                        objectName: "statsCategory_" + key
                        width: parent ? parent.width : 0
                        Accessible.role: Accessible.StaticText
                        Accessible.name: badge + (unlocked ? ", unlocked" : ", locked")
                                         + ", " + accuracy + ", " + count
                        Row {
                            width: parent.width
                            spacing: TamselTheme.metrics.spacingM
                            AwardPicture {
                                id: badgeIcon
                                objectName: "statsBadgeArt_" + mastery.key
                                anchors.verticalCenter: parent.verticalCenter
                                width: Window.width > 600 ? 44 : 36
                                height: width
                                art: mastery.art
                                fallbackIcon: mastery.unlocked ? "verified" : "lock"
                                fallbackColor: mastery.unlocked ? TamselTheme.tms.accent : TamselTheme.tms.textSecondary
                            }
                            Column {
                                width: parent.width - badgeIcon.width - numbers.width - 2 * parent.spacing
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: TamselTheme.metrics.spacingXS
                                TamselText {
                                    width: parent.width
                                    role: TamselText.Body
                                    strong: mastery.unlocked
                                    color: mastery.unlocked ? TamselTheme.tms.text : TamselTheme.tms.textSecondary
                                    text: mastery.badge
                                    Accessible.ignored: true
                                }
                                Bar {
                                    width: parent.width
                                    value: mastery.progress
                                    fill: mastery.unlocked ? TamselTheme.tms.accent
                                                                     : Qt.alpha(TamselTheme.tms.accentSoft, 120 / 255)
                                }
                            }
                            Column {
                                id: numbers
                                // One width for every row, so the bars end in one line.
                                width: Math.max(implicitWidth, Window.width > 600 ? 96 : 80)
                                anchors.verticalCenter: parent.verticalCenter
                                TamselText {
                                    anchors.right: parent.right
                                    role: TamselText.Body
                                    strong: true
                                    text: mastery.accuracy
                                    Accessible.ignored: true
                                }
                                TamselText {
                                    anchors.right: parent.right
                                    role: TamselText.Caption
                                    color: TamselTheme.tms.textSecondary
                                    text: mastery.count
                                    Accessible.ignored: true
                                }
                            }
                        }
                    }
                }
            }

            TamselText {
                role: TamselText.Title
                strong: true
                text: "Milestones"
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Flow {
                width: parent.width
                spacing: TamselTheme.metrics.spacingS
                Repeater {
                    model: statsState.milestones
                    delegate: Rectangle {
                        id: chip
                        required property string milestoneId
                        required property string name
                        required property string description
                        required property bool achieved
                        required property string art
                        required property color tint
                        objectName: "statsMilestone_" + milestoneId
                        width: chipRow.implicitWidth + 2 * TamselTheme.metrics.paddingChipX
                        height: chipRow.implicitHeight + 2 * TamselTheme.metrics.paddingChipY
                        radius: height / 2
                        color: TamselTheme.tms.card
                        border.width: 1
                        border.color: TamselTheme.tms.track
                        Accessible.role: Accessible.StaticText
                        Accessible.name: name + (achieved ? ", achieved" : ", not achieved")
                        Accessible.description: description
                        ToolTip.visible: hover.hovered || press.pressed
                        ToolTip.text: description
                        HoverHandler { id: hover }
                        TapHandler { id: press; longPressThreshold: 0.4 }
                        Row {
                            id: chipRow
                            anchors.centerIn: parent
                            spacing: TamselTheme.metrics.spacingXS
                            AwardPicture {
                                objectName: "statsMilestoneArt_" + chip.milestoneId
                                anchors.verticalCenter: parent.verticalCenter
                                width: 22
                                height: 22
                                art: chip.art
                                tint: chip.tint
                                fallbackIcon: chip.achieved ? "star" : "star_outline"
                                fallbackColor: TamselTheme.inkFor(chip.achieved ? TamselTheme.tms.streak : TamselTheme.tms.textSecondary, chip.color)
                            }
                            TamselText {
                                anchors.verticalCenter: parent.verticalCenter
                                role: TamselText.Label
                                strong: chip.achieved
                                color: chip.achieved ? TamselTheme.tms.text : TamselTheme.tms.textSecondary
                                text: chip.name
                                Accessible.ignored: true
                            }
                        }
                    }
                }
            }
        }
    }
}
