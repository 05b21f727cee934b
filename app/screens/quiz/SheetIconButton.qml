import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// An icon button of the explanation sheet's top row; a small spinner in
// place of the icon while busy.
ToolButton {
    id: button
    property string iconName
    property string tip
    property bool busy: false

    focusPolicy: Qt.StrongFocus
    ToolTip.visible: hovered
    ToolTip.text: tip
    Accessible.role: Accessible.Button
    Accessible.name: tip
    Accessible.onPressAction: if (button.enabled) button.clicked()
    Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) button.clicked() }
    Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) button.clicked() }

    contentItem: Item {
        implicitWidth: 24
        implicitHeight: 24
        Icon {
            anchors.centerIn: parent
            visible: !button.busy
            name: button.iconName
            size: 22
            color: TamselTheme.tms.textSecondary
        }
        BusyIndicator {
            anchors.centerIn: parent
            visible: button.busy
            running: visible
            width: 20
            height: 20
        }
    }
    background: Rectangle {
        implicitWidth: TamselTheme.metrics.touchTarget
        implicitHeight: TamselTheme.metrics.touchTarget
        radius: width / 2
        color: button.hovered ? TamselTheme.tms.track : "transparent"
        border.width: button.visualFocus ? TamselTheme.metrics.focusRingWidth : 0
        border.color: TamselTheme.tms.focusRing
    }
}
