import QtQuick
import Tamsel

// One label of a match column; a button for assistive technologies that
// reports whether it is selected, and after the reveal whether its pair was
// right. Disabled once revealed.
Pressable {
    id: chip

    property string label
    property bool selected: false
    property bool paired: false
    // undefined before the reveal, else whether its pair was right.
    property var verdict: undefined
    property string hint
    property bool tappable: true
    readonly property bool isRight: verdict === true
    readonly property bool isWrong: verdict === false

    signal tapped()

    interactive: tappable
    enabled: tappable
    onActivated: chip.tapped()

    implicitHeight: Math.max(content.implicitHeight + 24, TamselTheme.metrics.touchTarget)
    radius: TamselTheme.metrics.radiusM
    border.width: 1.5
    color: isRight ? TamselTheme.tms.verdictRightFill
         : isWrong ? TamselTheme.tms.verdictWrongFill
         : selected ? TamselTheme.withAlpha(TamselTheme.tms.accent, 60)
                    : TamselTheme.tms.track
    border.color: isRight ? TamselTheme.tms.accent
                : isWrong ? TamselTheme.tms.verdictWrong
                : selected ? TamselTheme.tms.accent
                : paired ? TamselTheme.withAlpha(TamselTheme.tms.accent, 140)
                         : TamselTheme.tms.track

    // What the fill shows on the page: the hint and the mark read on it.
    readonly property color shownFill: TamselTheme.over(chip.color, TamselTheme.tms.background)

    Row {
        id: content
        x: 12
        width: chip.width - 24
        anchors.verticalCenter: parent.verticalCenter
        spacing: TamselTheme.metrics.spacingXSPlus
        Column {
            width: content.width - (mark.visible ? mark.width + content.spacing : 0)
            anchors.verticalCenter: parent.verticalCenter
            TamselText {
                width: parent.width
                text: chip.label
                role: TamselText.Label
                color: chip.isRight || chip.isWrong ? TamselTheme.tms.onVerdict : TamselTheme.tms.text
                wrapMode: Text.Wrap
            }
            TamselText {
                visible: chip.hint !== ""
                width: parent.width
                text: chip.hint
                role: TamselText.Caption
                font.italic: true
                color: TamselTheme.inkFor(TamselTheme.tms.accent, chip.shownFill)
                wrapMode: Text.Wrap
            }
        }
        Icon {
            id: mark
            visible: chip.isRight || chip.isWrong
            name: chip.isRight ? "check_circle" : "cancel"
            size: 20
            color: TamselTheme.inkFor(chip.isRight ? TamselTheme.tms.accent : TamselTheme.tms.verdictWrong, chip.shownFill)
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Accessible.name: (chip.hint !== "" ? chip.label + " " + chip.hint : chip.label)
                     + (chip.isRight ? ", correct" : chip.isWrong ? ", wrong" : "")
    Accessible.checkable: true
    Accessible.checked: chip.selected
    Accessible.selected: chip.selected
}
