import QtQuick
import Tamsel

// One row of a rank list: position, label, value once revealed, and a drag
// handle while it can be moved. A row that moves takes focus with Tab and
// moves by Ctrl+Up and Ctrl+Down, or by the screen reader's "Move up" and
// "Move down" actions.
RankRowItem {
    id: row

    property int position: 1
    property string label
    property string valueText
    // undefined before the reveal.
    property var verdict: undefined
    property bool draggable: false
    readonly property bool isRight: verdict === true
    readonly property bool isWrong: verdict === false

    implicitHeight: Math.max(content.implicitHeight + 24, TamselTheme.metrics.touchTarget)
    height: implicitHeight
    activeFocusOnTab: row.draggable && row.enabled

    Keys.onPressed: (event) => {
        if (!(event.modifiers & Qt.ControlModifier) || !(event.key === Qt.Key_Up || event.key === Qt.Key_Down))
            return
        event.accepted = true
        row.requestMove(event.key === Qt.Key_Up ? -1 : 1)
    }

    Rectangle {
        id: body
        width: row.width
        height: row.height
        radius: TamselTheme.metrics.radiusM
        border.width: 1.5
        color: row.isRight ? TamselTheme.tms.verdictRightFill : row.isWrong ? TamselTheme.tms.verdictWrongFill : TamselTheme.tms.track
        border.color: row.isRight ? TamselTheme.tms.accent : row.isWrong ? TamselTheme.tms.verdictWrong : TamselTheme.tms.track
        // The accent of positions and values, made readable on the verdict fills.
        readonly property color accentInk: TamselTheme.inkFor(TamselTheme.tms.accent, body.color)

        Row {
            id: content
            x: 12
            width: body.width - 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: TamselTheme.metrics.spacingS
            TamselText {
                width: 28
                text: row.position
                font.bold: true
                color: body.accentInk
                anchors.verticalCenter: parent.verticalCenter
            }
            TamselText {
                width: content.width - 28 - (value.visible ? value.width + content.spacing : 0)
                       - (grip.visible ? grip.width + content.spacing : 0) - content.spacing
                text: row.label
                role: TamselText.Label
                color: row.isRight || row.isWrong ? TamselTheme.tms.onVerdict : TamselTheme.tms.text
                wrapMode: Text.Wrap
                anchors.verticalCenter: parent.verticalCenter
            }
            TamselText {
                id: value
                visible: row.valueText !== ""
                text: row.valueText
                font.bold: true
                color: body.accentInk
                anchors.verticalCenter: parent.verticalCenter
            }
            Icon {
                id: grip
                visible: row.draggable
                name: "drag_handle"
                color: TamselTheme.withAlpha(TamselTheme.tms.textSecondary, 180)
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        FocusRing {
            visible: row.activeFocus
            innerRadius: body.radius
        }
    }

    Accessible.role: Accessible.ListItem
    Accessible.name: row.position + ". " + row.label + (row.valueText !== "" ? ", " + row.valueText : "")
                     + (row.isRight ? ", correct" : row.isWrong ? ", wrong" : "")
    Accessible.description: row.draggable ? "Ctrl+Up or Ctrl+Down moves it, or the Move up and Move down actions" : ""
    Accessible.focusable: row.activeFocusOnTab
    Accessible.focused: row.activeFocus
}
