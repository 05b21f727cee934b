import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// A settings row with a title, a subtitle and a switch on the right; the
// whole row toggles. Users apply the switch on `checkedChanged`, whatever
// toggled it: a click, a key or a screen reader.
AbstractButton {
    id: row
    property string title
    property string subtitle
    checkable: true
    focusPolicy: Qt.StrongFocus
    implicitHeight: Math.max(texts.implicitHeight, TamselTheme.metrics.touchTarget) + TamselTheme.metrics.spacingS * 2
    Accessible.role: Accessible.CheckBox
    Accessible.name: title
    Accessible.description: subtitle
    Accessible.checkable: true
    Accessible.checked: checked
    // The actions, found by name: handlers on Accessible would list each
    // action a second time.
    function accessiblePressAction() { if (row.enabled) row.toggle() }
    function accessibleToggleAction() { if (row.enabled) row.toggle() }
    Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat && row.enabled) row.toggle() }
    Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat && row.enabled) row.toggle() }

    contentItem: Item {}

    Column {
        id: texts
        anchors.left: parent.left
        anchors.right: track.left
        anchors.rightMargin: TamselTheme.metrics.spacingM
        anchors.verticalCenter: parent.verticalCenter
        TamselText {
            width: parent.width
            role: TamselText.Body
            strong: true
            text: row.title
            // The row reads its title and subtitle itself.
            Accessible.ignored: true
        }
        TamselText {
            width: parent.width
            role: TamselText.Caption
            wrapMode: Text.WordWrap
            color: TamselTheme.tms.textSecondary
            text: row.subtitle
            Accessible.ignored: true
        }
    }
    Rectangle {
        id: track
        width: 44
        height: 24
        radius: height / 2
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        color: row.checked ? TamselTheme.tms.accent : TamselTheme.tms.track
        Rectangle {
            width: 18
            height: 18
            radius: height / 2
            y: 3
            x: row.checked ? track.width - width - 3 : 3
            // The knob stands out from the accent track it sits on.
            color: row.checked ? TamselTheme.tms.card : TamselTheme.tms.surface
            border.width: row.checked ? 0 : 1
            border.color: TamselTheme.tms.textTertiary
        }
    }

    Rectangle {
        objectName: "focusRing"
        visible: row.visualFocus
        anchors.fill: parent
        anchors.margins: -TamselTheme.metrics.focusRingWidth
        z: 1000
        radius: TamselTheme.metrics.radiusM
        color: "transparent"
        border.width: TamselTheme.metrics.focusRingWidth
        border.color: TamselTheme.tms.focusRing
    }
}
