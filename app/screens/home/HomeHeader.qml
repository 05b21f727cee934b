import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// The brand mark and the settings button.
Item {
    id: header
    property real markHeight: 64
    signal settingsRequested()
    implicitHeight: Math.max(markHeight, 48)
    BrandMark {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        markHeight: header.markHeight
    }
    ToolButton {
        id: settingsButton
        objectName: "home_settings"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        ToolTip.visible: hovered
        ToolTip.text: "Settings"
        Accessible.name: "Settings"
        Accessible.role: Accessible.Button
        Accessible.onPressAction: settingsButton.clicked()
        focusPolicy: Qt.StrongFocus
        Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) settingsButton.clicked() }
        Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) settingsButton.clicked() }
        contentItem: Icon { name: "settings"; color: TamselTheme.tms.text }
        background: Rectangle {
            implicitWidth: TamselTheme.metrics.touchTarget
            implicitHeight: TamselTheme.metrics.touchTarget
            radius: width / 2
            color: settingsButton.hovered ? TamselTheme.tms.track : "transparent"
            border.width: settingsButton.visualFocus ? TamselTheme.metrics.focusRingWidth : 0
            border.color: TamselTheme.tms.focusRing
        }
        onClicked: header.settingsRequested()
    }
}
