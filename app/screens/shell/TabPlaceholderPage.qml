import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// The page of a tab or screen that is not part of the app yet: its title
// over an empty page. Opened on the page stack it offers the way back.
Rectangle {
    id: page
    property string title
    readonly property bool onStack: page.StackView.index > 0
    color: TamselTheme.tms.background
    Accessible.role: Accessible.Pane
    Accessible.name: title

    TamselAppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: page.title
        showBack: page.onStack
        onBackClicked: page.StackView.view.pop()
    }
    TamselText {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: bar.height / 2
        role: TamselText.Title
        text: page.title
        color: TamselTheme.tms.textSecondary
    }
}
