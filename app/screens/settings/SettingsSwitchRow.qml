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
    // Off, the track is outlined and the knob filled in the secondary text
    // colour, so both stand out from the page as much as the accent does on.
    Rectangle {
        id: track
        objectName: "switchTrack"
        width: 44
        height: 24
        radius: height / 2
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        color: row.checked ? TamselTheme.tms.accent : TamselTheme.tms.track
        border.width: row.checked ? 0 : 2
        border.color: TamselTheme.tms.textSecondary
        Rectangle {
            objectName: "switchKnob"
            readonly property real size: row.checked ? 18 : 14
            width: size
            height: size
            radius: size / 2
            y: (track.height - size) / 2
            x: row.checked ? track.width - size - 3 : 5
            // The knob stands out from the track it sits on.
            color: row.checked ? TamselTheme.tms.card : TamselTheme.tms.textSecondary
        }
    }

    // Clear of the row's edge, where its texts begin.
    FocusRing {
        visible: row.visualFocus
        innerRadius: TamselTheme.metrics.radiusM
    }
}
