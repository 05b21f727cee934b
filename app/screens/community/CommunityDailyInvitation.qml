import QtQuick
import Tamsel

// The invitation to the Daily at the top of the Community tab.
Rectangle {
    id: invitation
    objectName: "communityDailyInvitation"
    signal openDaily()
    implicitHeight: body.implicitHeight + 2 * TamselTheme.metrics.spacingXL
    radius: TamselTheme.metrics.radiusCard
    color: TamselTheme.over(TamselTheme.withAlpha(TamselTheme.tms.accent, 26), TamselTheme.tms.background)

    Column {
        id: body
        x: TamselTheme.metrics.spacingXL
        y: TamselTheme.metrics.spacingXL
        width: parent.width - 2 * TamselTheme.metrics.spacingXL
        spacing: TamselTheme.metrics.spacingS
        TamselText {
            width: parent.width
            role: TamselText.Label
            font.weight: Font.Black
            font.letterSpacing: TamselTheme.metrics.letterSpacingWide
            wrapMode: Text.WordWrap
            color: TamselTheme.inkFor(TamselTheme.tms.accent, invitation.color)
            text: "ONE QUESTION. A NEW DISCOVERY."
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        TamselText {
            width: parent.width
            role: TamselText.Headline
            font.weight: Font.Black
            wrapMode: Text.WordWrap
            text: "Got a minute?"
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        TamselText {
            width: parent.width
            wrapMode: Text.WordWrap
            text: "Take on the Daily, then come back and have your say."
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        // The button stands a little apart from the line it answers.
        Item { width: 1; height: TamselTheme.metrics.spacingS }
        TamselButton {
            objectName: "communityOpenDaily"
            iconName: "bolt"
            text: "Open today’s Daily"
            Accessible.name: text
            onClicked: invitation.openDaily()
        }
    }
}
