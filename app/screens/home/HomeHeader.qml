import QtQuick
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
    TamselIconButton {
        objectName: "home_settings"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        iconName: "settings"
        tip: "Settings"
        onClicked: header.settingsRequested()
    }
}
