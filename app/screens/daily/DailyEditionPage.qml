import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// "Daily edition": the whole of the edition the Daily card verified.
Rectangle {
    id: page
    property DailyEditionHandle edition: null
    readonly property bool onStack: page.StackView.index > 0
    color: TamselTheme.tms.background
    Accessible.role: Accessible.Pane
    Accessible.name: "Daily edition"
    Component.onDestruction: if (page.edition) page.edition.pageClosed()

    SnackBarQueue { id: snacks }

    TamselAppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Daily edition"
        showBack: page.onStack
        onBackClicked: page.StackView.view.pop()
    }
    ScrollPage {
        id: list
        objectName: "dailyEditionScroll"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: card.implicitHeight + 48
        ScrollBar.vertical: ScrollBar {}
        DailyLearningCard {
            id: card
            width: Math.min(760, list.width - 40)
            x: (list.width - width) / 2
            y: 24
            retained: page.edition
            snacks: snacks
        }
    }
    SnackBarHost {
        queue: snacks
        z: 2
    }
}
