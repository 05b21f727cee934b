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

    implicitHeight: 56 + (TamselTheme.textScale - 1) * 16
    color: TamselTheme.theme.appBarBackground

    Row {
        anchors.left: parent.left
        anchors.leftMargin: bar.showBack ? 4 : 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        ToolButton {
            id: back
            objectName: "appBarBack"
            visible: bar.showBack
            Accessible.name: "Back"
            contentItem: Icon { name: "arrow_back"; color: TamselTheme.theme.appBarForeground }
            background: Rectangle {
                implicitWidth: 44
                implicitHeight: 44
                radius: 22
                color: back.hovered ? TamselTheme.tms.track : "transparent"
                border.width: back.visualFocus ? 2 : 0
                border.color: TamselTheme.tms.text
            }
            onClicked: bar.backClicked()
        }
        Text {
            text: bar.title
            textFormat: Text.PlainText
            font.family: TamselTheme.serifFamily
            font.pixelSize: TamselTheme.sp(20)
            font.weight: 700
            color: TamselTheme.theme.appBarForeground
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
        }
    }
    Row {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
    }
}
