import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// A round button that shows one icon: the kit's pressable surface, so Tab
// reaches it, Space and Enter press it, it draws the focus ring and a screen
// reader's press action is a click. `tip` is its tooltip and the name a
// screen reader reads; a button with no tooltip sets Accessible.name itself.
Pressable {
    id: button

    property string iconName
    property string tip
    property real iconSize: TamselTheme.metrics.iconSize
    property color iconColor: TamselTheme.tms.text
    // A small spinner stands in for the icon while the action runs.
    property bool busy: false

    // What a click, a key or the press action did, as the kit's buttons say it.
    signal clicked()

    implicitWidth: TamselTheme.metrics.touchTarget
    implicitHeight: TamselTheme.metrics.touchTarget
    radius: width / 2
    color: hovered ? TamselTheme.tms.track : "transparent"
    // The ring runs just inside the round edge.
    ringGap: -TamselTheme.metrics.focusRingWidth
    ToolTip.visible: hovered && tip !== ""
    ToolTip.text: tip
    Accessible.name: tip
    onActivated: button.clicked()

    Icon {
        anchors.centerIn: parent
        visible: !button.busy
        name: button.iconName
        size: button.iconSize
        color: button.iconColor
    }
    // Made only while busy; the loader sizes it.
    Loader {
        anchors.centerIn: parent
        width: button.iconSize - 2
        height: width
        active: button.busy
        sourceComponent: TamselBusyIndicator { running: true }
    }
}
