import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// A pill in one of two variants: Filter (the default) is selected and
// cleared by a click and shows a check mark while selected; Assist is an
// action with an optional leading icon.
AbstractButton {
    id: chip

    enum Variant { Filter, Assist }

    property int variant: TamselChip.Filter
    property string iconName: ""
    readonly property bool selected: variant === TamselChip.Filter && checked
    readonly property color ink: selected ? TamselTheme.inkFor(TamselTheme.tms.accent, TamselTheme.tms.card)
                                          : TamselTheme.tms.textSecondary

    checkable: variant === TamselChip.Filter
    focusPolicy: Qt.StrongFocus

    // What a click does; Enter and Return press as Space does, and so does
    // the screen reader's press action.
    function activate() {
        if (!chip.enabled)
            return
        if (chip.checkable)
            chip.toggle()
        chip.clicked()
    }
    Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) chip.activate() }
    Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) chip.activate() }
    // Found by name: a handler on Accessible would list "Press" a second time.
    function accessiblePressAction() { chip.activate() }
    // Qt's own toggle would change a disabled chip (one under a dialog).
    function accessibleToggleAction() { chip.activate() }
    leftPadding: TamselTheme.metrics.paddingChipX
    rightPadding: TamselTheme.metrics.paddingChipX
    topPadding: TamselTheme.metrics.paddingChipY
    bottomPadding: TamselTheme.metrics.paddingChipY

    contentItem: Row {
        spacing: TamselTheme.metrics.spacingS
        Icon {
            visible: chip.selected || chip.iconName !== ""
            name: chip.selected ? "check" : chip.iconName
            size: 16 * TextScale.scale
            color: chip.ink
            anchors.verticalCenter: parent.verticalCenter
        }
        TamselText {
            role: TamselText.Caption
            strong: chip.selected
            text: chip.text
            color: chip.ink
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    background: Rectangle {
        implicitHeight: TamselTheme.metrics.chipHeight
        radius: height / 2
        color: chip.selected ? TamselTheme.tms.card : chip.hovered ? TamselTheme.tms.track : "transparent"
        border.width: chip.visualFocus ? TamselTheme.metrics.focusRingWidth : 1
        border.color: chip.visualFocus ? TamselTheme.tms.focusRing
                                       : TamselTheme.withAlpha(TamselTheme.tms.accentSoft, chip.selected ? 220 : 120)
    }
}
