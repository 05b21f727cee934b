import QtQuick
import Tamsel

// Share the score, then go back home; the share button is busy and
// disabled while a card is being made.
Column {
    id: actions
    property bool sharing: false
    signal shareRequested()
    signal homeRequested()

    width: Math.min(parent ? parent.width : 420, 420)
    spacing: TamselTheme.metrics.spacingM

    TamselButton {
        objectName: "summary-share"
        width: actions.width
        height: Math.max(48, implicitHeight)
        variant: TamselButton.Outlined
        iconName: actions.sharing ? "" : "share"
        text: actions.sharing ? "Creating card..." : "Share Your Score"
        enabled: !actions.sharing
        Accessible.name: text
        onClicked: actions.shareRequested()
        TamselBusyIndicator {
            visible: actions.sharing
            running: visible
            width: 20; height: 20
            x: 16
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    TamselButton {
        objectName: "summary-continue"
        width: actions.width
        height: Math.max(52, implicitHeight)
        variant: TamselButton.Filled
        iconName: "home"
        text: "Back to Home"
        Accessible.name: text
        onClicked: actions.homeRequested()
    }
}
