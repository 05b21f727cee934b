import QtQuick
import Tamsel

// The newest questions of the bank and a short quiz of them. Takes no space
// until the bank names at least one; the host opens the quiz page when the
// quiz is ready and shows the failure in its snack bar.
Item {
    id: card
    property SnackBarQueue snacks: null
    signal quizReady()

    implicitHeight: discoveries.shown ? panel.implicitHeight : 0
    visible: discoveries.shown

    LatestDiscoveriesCardState {
        id: discoveries
        objectName: "latestDiscoveriesState"
        onQuizReady: card.quizReady()
        onFailed: (text) => { if (card.snacks) card.snacks.show(text, "", 4000) }
    }
    AfterFirstFrame {
        gate: discoveries.firstFrame
        onReady: discoveries.start()
    }

    Rectangle {
        id: panel
        objectName: "latestDiscoveries"
        width: parent.width
        implicitHeight: body.implicitHeight + 2 * TamselTheme.metrics.spacingL
        radius: TamselTheme.metrics.radiusCard
        color: TamselTheme.withAlpha(TamselTheme.tms.accent, 22)
        border.width: 1
        border.color: TamselTheme.withAlpha(TamselTheme.tms.accent, 90)

        Column {
            id: body
            x: TamselTheme.metrics.spacingL
            y: TamselTheme.metrics.spacingL
            width: panel.width - 2 * TamselTheme.metrics.spacingL
            spacing: TamselTheme.metrics.spacingS
            TamselText {
                width: parent.width
                role: TamselText.Title
                strong: true
                wrapMode: Text.WordWrap
                text: "Latest discoveries"
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            TamselText {
                objectName: "latestDiscoveriesCount"
                width: parent.width
                role: TamselText.Label
                color: TamselTheme.tms.textSecondary
                wrapMode: Text.WordWrap
                text: discoveries.countLine
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            TamselText {
                width: parent.width
                wrapMode: Text.WordWrap
                text: "Surprising food stories, with sources behind every answer."
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Item { width: 1; height: TamselTheme.metrics.spacingXS }
            TamselButton {
                objectName: "latestDiscoveriesPlay"
                iconName: "auto_awesome"
                enabled: !discoveries.opening
                text: discoveries.opening ? "Opening…" : discoveries.playLabel
                Accessible.description: discoveries.opening ? "Not available yet" : ""
                onClicked: discoveries.play()
            }
        }
    }
}
