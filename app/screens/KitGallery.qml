import QtQuick
import Tamsel

// Every element of the shared kit in the active palette and mode, for a
// look by eye.
Rectangle {
    id: page
    objectName: "kitGallery"
    color: TamselTheme.theme.scaffoldBackground
    implicitWidth: 1100
    implicitHeight: 860

    readonly property var k: TamselTheme.tms
    readonly property var roles: ["background", "surface", "card", "track", "primary", "accentSoft", "accent",
        "textSecondary", "textTertiary", "textEmphasis", "text", "textStrong", "info", "infoText", "streak",
        "streakText", "highlight", "dangerDeep", "danger", "dangerText"]

    SnackBarQueue { id: snacks; defaultDurationMs: 600000 }
    Component.onCompleted: snacks.show("Saved to your collection", "Undo")

    TamselAppBar {
        id: appBar
        anchors.left: parent.left
        anchors.right: parent.right
        showBack: true
        title: "Kit · " + TamselTheme.paletteLabel(TamselTheme.palette) + (TamselTheme.dark ? " dark" : " light")
        Icon { name: "settings"; color: TamselTheme.theme.appBarForeground; width: 44; height: 44 }
    }

    Row {
        id: columns
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        spacing: 24

        Column {
            width: columns.width - swatches.width - columns.spacing
            spacing: 20

            TamselCard {
                width: parent.width
                Column {
                    spacing: 6
                    Row {
                        spacing: 14
                        BrandMark { markHeight: 56 }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            Text {
                                text: "Tamsel"
                                textFormat: Text.PlainText
                                font.family: TamselTheme.serifFamily
                                font.pixelSize: TamselTheme.sp(28)
                                font.weight: 700
                                color: page.k.textStrong
                            }
                            Text {
                                text: "Plant-powered questions, every day"
                                textFormat: Text.PlainText
                                font.family: TamselTheme.sansFamily
                                font.pixelSize: TamselTheme.sp(14)
                                color: page.k.textSecondary
                            }
                        }
                    }
                }
            }

            Flow {
                width: parent.width
                spacing: 12
                TamselButton { objectName: "filledButton"; text: "Start quiz"; iconName: "play_arrow" }
                TamselButton { kind: "elevated"; text: "Continue" }
                TamselButton { kind: "outlined"; text: "Review" }
                TamselButton { kind: "text"; text: "Skip" }
                TamselButton { text: "Disabled"; enabled: false }
            }

            Flow {
                width: parent.width
                spacing: 8
                TamselChip { text: "Dairy"; checked: true }
                TamselChip { text: "Eggs" }
                TamselChip { text: "Honey"; iconName: "eco" }
                TamselChip { text: "Gelatin"; checked: true }
            }

            TamselCard {
                width: parent.width
                highlighted: true
                Column {
                    width: parent.width
                    spacing: 10
                    Text {
                        text: "Which seed holds the most protein?"
                        textFormat: Text.PlainText
                        font.family: TamselTheme.serifFamily
                        font.pixelSize: TamselTheme.sp(20)
                        font.weight: 700
                        color: page.k.text
                        width: parent.width
                        wrapMode: Text.Wrap
                    }
                    Text {
                        text: "Hemp seeds · 3 of 5 · a streak of 4"
                        textFormat: Text.PlainText
                        font.family: TamselTheme.sansFamily
                        font.pixelSize: TamselTheme.sp(13)
                        color: page.k.textTertiary
                    }
                    Rectangle {
                        width: parent.width
                        height: 8
                        radius: 4
                        color: page.k.track
                        Rectangle { width: parent.width * 0.6; height: parent.height; radius: 4; color: page.k.accent }
                    }
                    Row {
                        spacing: 16
                        Text { text: "Score 12"; textFormat: Text.PlainText; font.pixelSize: TamselTheme.sp(14); font.weight: 700; color: page.k.textEmphasis }
                        Text { text: "2 freezes"; textFormat: Text.PlainText; font.pixelSize: TamselTheme.sp(14); color: page.k.infoText }
                        Text { text: "7-day streak"; textFormat: Text.PlainText; font.pixelSize: TamselTheme.sp(14); font.weight: 700; color: TamselTheme.inkFor(page.k.streak, page.k.card) }
                        Text { text: "Wrong answer"; textFormat: Text.PlainText; font.pixelSize: TamselTheme.sp(14); color: TamselTheme.theme.error }
                    }
                }
            }

            SheetSurface {
                width: parent.width
                Column {
                    width: parent.width
                    spacing: 8
                    Text {
                        text: "Why it matters"
                        textFormat: Text.PlainText
                        font.family: TamselTheme.serifFamily
                        font.pixelSize: TamselTheme.sp(18)
                        font.weight: 700
                        color: page.k.text
                    }
                    Text {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: "A bottom sheet rises on the card colour, with the grab handle above its content."
                        textFormat: Text.PlainText
                        font.family: TamselTheme.sansFamily
                        font.pixelSize: TamselTheme.sp(14)
                        color: page.k.textSecondary
                    }
                }
            }
        }

        // The twenty colour slots.
        Grid {
            id: swatches
            columns: 2
            spacing: 6
            Repeater {
                model: page.roles
                Row {
                    spacing: 8
                    Rectangle {
                        width: 28
                        height: 28
                        radius: 8
                        color: page.k[modelData]
                        border.width: 1
                        border.color: TamselTheme.withAlpha(page.k.text, 40)
                    }
                    Text {
                        width: 120
                        anchors.verticalCenter: parent.verticalCenter
                        text: (index + 1) + " " + modelData
                        textFormat: Text.PlainText
                        font.family: TamselTheme.sansFamily
                        font.pixelSize: 12
                        color: page.k.textSecondary
                    }
                }
            }
        }
    }

    SnackBarHost { queue: snacks }
}
