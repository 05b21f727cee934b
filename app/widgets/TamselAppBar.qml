import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// The top bar: optional back button, serif title, trailing actions.
Rectangle {
    id: bar
    property string title
    property bool showBack: false
    default property alias actions: trailing.data
    signal backClicked()

    implicitHeight: TamselTheme.metrics.appBarHeight + (TamselTheme.textScale - 1) * 16
    color: TamselTheme.tms.background

    Row {
        anchors.left: parent.left
        anchors.leftMargin: bar.showBack ? TamselTheme.metrics.spacingXS : TamselTheme.metrics.spacingXL
        anchors.verticalCenter: parent.verticalCenter
        spacing: TamselTheme.metrics.spacingXS
        ToolButton {
            id: back
            objectName: "appBarBack"
            visible: bar.showBack
            Accessible.name: "Back"
            focusPolicy: Qt.StrongFocus
            Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) back.clicked() }
            Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) back.clicked() }
            Accessible.onPressAction: back.clicked()
            contentItem: Icon { name: "arrow_back"; color: TamselTheme.tms.text }
            background: Rectangle {
                implicitWidth: TamselTheme.metrics.touchTarget
                implicitHeight: TamselTheme.metrics.touchTarget
                radius: width / 2
                color: back.hovered ? TamselTheme.tms.track : "transparent"
                border.width: back.visualFocus ? TamselTheme.metrics.focusRingWidth : 0
                border.color: TamselTheme.tms.focusRing
            }
            onClicked: bar.backClicked()
        }
        TamselText {
            role: TamselText.Title
            text: bar.title
            color: TamselTheme.tms.text
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
        }
    }
    Row {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: TamselTheme.metrics.spacingM
        anchors.verticalCenter: parent.verticalCenter
        spacing: TamselTheme.metrics.spacingXS
    }
}
