import QtQuick
import Tamsel

// Every element of the shared kit in the active palette and mode, for a
// look by eye. Built only into the tests.
Rectangle {
    id: page
    objectName: "kitGallery"
    color: TamselTheme.tms.surface
    implicitWidth: 1100
    implicitHeight: 860

    readonly property var k: TamselTheme.tms
    readonly property var roles: ["background", "surface", "card", "track", "primary", "accentSoft", "accent",
        "textSecondary", "textTertiary", "textEmphasis", "text", "textStrong", "info", "infoText", "streak",
        "streakText", "highlight", "dangerDeep", "danger", "dangerText"]
    readonly property var ramp: [
        { role: TamselText.Display, name: "Display" },
        { role: TamselText.Headline, name: "Headline" },
        { role: TamselText.Title, name: "Title" },
        { role: TamselText.Subtitle, name: "Subtitle" },
        { role: TamselText.Body, name: "Body" },
        { role: TamselText.Label, name: "Label" },
        { role: TamselText.Caption, name: "Caption" }
    ]

    SnackBarQueue { id: snacks; defaultDurationMs: 600000 }
    Component.onCompleted: snacks.show("Saved to your collection", "Undo")

    TamselAppBar {
        id: appBar
        anchors.left: parent.left
        anchors.right: parent.right
        showBack: true
        title: "Kit · " + TamselTheme.paletteLabel(TamselTheme.palette) + (TamselTheme.dark ? " dark" : " light")
        TamselIconButton { iconName: "settings"; tip: "Settings" }
    }

    Row {
        id: columns
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: TamselTheme.metrics.paddingPage
        spacing: TamselTheme.metrics.spacingXXL

        Column {
            width: columns.width - sideColumn.width - columns.spacing
            spacing: TamselTheme.metrics.spacingXL

            TamselCard {
                width: parent.width
                Row {
                    spacing: TamselTheme.metrics.spacingM
                    BrandMark { markHeight: 56 }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        TamselText {
                            role: TamselText.Headline
                            text: "Tamsel"
                            color: page.k.textStrong
                        }
                        TamselText {
                            text: "Plant-powered questions, every day"
                            color: page.k.textSecondary
                        }
                    }
                }
            }

            Flow {
                width: parent.width
                spacing: TamselTheme.metrics.spacingM
                TamselButton { objectName: "filledButton"; text: "Start quiz"; iconName: "play_arrow" }
                TamselButton { variant: TamselButton.Elevated; text: "Continue" }
                TamselButton { variant: TamselButton.Outlined; text: "Review" }
                TamselButton { variant: TamselButton.Text; text: "Skip" }
                TamselButton { text: "Disabled"; enabled: false }
            }

            Flow {
                width: parent.width
                spacing: TamselTheme.metrics.spacingS
                TamselChip { text: "Dairy"; checked: true }
                TamselChip { text: "Eggs" }
                TamselChip { text: "Gelatin"; checked: true }
                TamselChip { variant: TamselChip.Assist; text: "Honey"; iconName: "eco" }
            }

            Row {
                width: parent.width
                spacing: TamselTheme.metrics.spacingM
                TamselTextField {
                    width: (parent.width - parent.spacing) / 2
                    label: "Invitation code"
                    hint: "Paste the code you were sent."
                    counterLimit: 64
                    placeholderText: "0f3a…"
                }
                TamselListRow {
                    width: (parent.width - parent.spacing) / 2
                    iconName: "bar_chart"
                    title: "Your progress"
                    subtitle: "Stats, streaks and category mastery"
                    trailingIcon: "chevron_right"
                }
            }

            TamselCard {
                width: parent.width
                highlighted: true
                Column {
                    width: parent.width
                    spacing: TamselTheme.metrics.spacingS
                    TamselText {
                        role: TamselText.Title
                        text: "Which seed holds the most protein?"
                        width: parent.width
                        wrapMode: Text.Wrap
                    }
                    TamselText {
                        role: TamselText.Caption
                        text: "Hemp seeds · 3 of 5 · a streak of 4"
                        color: page.k.textTertiary
                    }
                    Rectangle {
                        width: parent.width
                        height: 8
                        radius: height / 2
                        color: page.k.track
                        Rectangle {
                            width: parent.width * 0.6
                            height: parent.height
                            radius: height / 2
                            color: page.k.accent
                        }
                    }
                    Row {
                        spacing: TamselTheme.metrics.spacingL
                        TamselText { text: "Score 12"; strong: true; color: page.k.textEmphasis }
                        TamselText { text: "2 freezes"; color: page.k.infoText }
                        TamselText { text: "7-day streak"; strong: true; color: TamselTheme.inkFor(page.k.streak, page.k.card) }
                        TamselText { text: "Wrong answer"; color: TamselTheme.inkFor(page.k.danger, page.k.card) }
                    }
                }
            }

            SheetSurface {
                width: parent.width
                Column {
                    width: parent.width
                    spacing: TamselTheme.metrics.spacingS
                    TamselText {
                        role: TamselText.Subtitle
                        text: "Why it matters"
                    }
                    TamselText {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: "A bottom sheet rises on the card colour, with the grab handle above its content."
                        color: page.k.textSecondary
                    }
                }
            }
        }

        Column {
            id: sideColumn
            spacing: TamselTheme.metrics.spacingXXL

            // The twenty colour slots.
            Grid {
                columns: 2
                spacing: TamselTheme.metrics.spacingS
                Repeater {
                    model: page.roles
                    Row {
                        id: swatch
                        required property string modelData
                        required property int index
                        spacing: TamselTheme.metrics.spacingS
                        Rectangle {
                            width: 28
                            height: 28
                            radius: TamselTheme.metrics.radiusS
                            color: TamselTheme.tms[swatch.modelData]
                            border.width: 1
                            border.color: TamselTheme.withAlpha(TamselTheme.tms.text, 40)
                        }
                        TamselText {
                            width: 120
                            anchors.verticalCenter: parent.verticalCenter
                            role: TamselText.Caption
                            text: (swatch.index + 1) + " " + swatch.modelData
                            color: TamselTheme.tms.textSecondary
                        }
                    }
                }
            }

            // The type ramp, each step in its own style.
            Column {
                spacing: TamselTheme.metrics.spacingXS
                Repeater {
                    model: page.ramp
                    TamselText {
                        required property var modelData
                        role: modelData.role
                        text: modelData.name
                    }
                }
            }
        }
    }

    SnackBarHost { queue: snacks }
}
