import QtQuick
import Tamsel

// The board with nothing to show: why, and what can be done about it.
Column {
    id: empty
    property EventsTabState board: null
    spacing: TamselTheme.metrics.spacingM
    topPadding: TamselTheme.metrics.spacingXL

    Icon {
        anchors.horizontalCenter: parent.horizontalCenter
        name: empty.board ? empty.board.emptyIcon : ""
        size: 56
        color: TamselTheme.tms.textSecondary
    }
    TamselText {
        objectName: "eventsEmptyTitle"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        strong: true
        text: empty.board ? empty.board.emptyTitle : ""
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    TamselText {
        objectName: "eventsEmptyText"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        color: TamselTheme.tms.textSecondary
        text: empty.board ? empty.board.emptyText : ""
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    TamselButton {
        objectName: "eventsEmptyRetry"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: empty.board !== null && empty.board.emptyOffersRetry
        variant: TamselButton.Outlined
        iconName: "refresh"
        text: "Retry"
        busy: empty.board !== null && empty.board.retrying
        Accessible.name: text
        onClicked: empty.board.retry()
    }
    TamselButton {
        objectName: "eventsEmptyRestore"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: empty.board !== null && empty.board.emptyOffersRestore
        variant: TamselButton.Text
        text: "Show previous updates"
        Accessible.name: text
        onClicked: empty.board.restoreDismissed()
    }
    TamselButton {
        objectName: "eventsEmptySpots"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: empty.board !== null && empty.board.emptyOffersSpots
        variant: TamselButton.Outlined
        iconName: "storefront"
        text: "Find vegan spots near you"
        Accessible.name: text
        onClicked: empty.board.askForCity()
    }
}
