pragma ComponentBehavior: Bound
import QtQuick
import Tamsel

// The sources of a question under its answer: a chip per source that opens
// in the system's browser, else the plain line "Source: …", else nothing.
Item {
    id: row
    property questionRef question
    // Smaller text for the plain source line.
    property bool compact: false
    // A source page was opened.
    signal opened()

    readonly property bool empty: chips.count === 0 && rowState.plainSource === ""
    implicitHeight: chips.count > 0 ? flow.implicitHeight : plain.visible ? plain.implicitHeight : 0
    height: implicitHeight
    visible: !empty

    CitationRowState {
        id: rowState
        objectName: "citationRowState"
        question: row.question
        onOpened: row.opened()
    }

    Flow {
        id: flow
        width: parent.width
        spacing: TamselTheme.metrics.spacingS
        Repeater {
            id: chips
            model: rowState.chips
            delegate: Pressable {
                id: chip
                required property int index
                required property string label
                required property string url
                required property bool linkable
                objectName: "sourceChip_" + index
                interactive: chip.linkable
                width: Math.min(flow.width, content.implicitWidth + 2 * TamselTheme.metrics.spacingSPlus)
                height: content.implicitHeight + 2 * TamselTheme.metrics.spacingXSPlus
                radius: TamselTheme.metrics.radiusS
                color: chip.down ? TamselTheme.tms.track : chip.hovered && chip.interactive
                                   ? TamselTheme.withAlpha(TamselTheme.tms.track, 160) : "transparent"
                border.width: 1
                border.color: TamselTheme.tms.track
                Accessible.role: chip.linkable ? Accessible.Link : Accessible.StaticText
                Accessible.name: chip.label
                Accessible.description: chip.linkable ? "Opens in your browser" : ""
                onActivated: rowState.open(chip.index)

                Row {
                    id: content
                    x: TamselTheme.metrics.spacingSPlus
                    y: TamselTheme.metrics.spacingXSPlus
                    spacing: TamselTheme.metrics.spacingXSPlus
                    readonly property real room: flow.width - 2 * TamselTheme.metrics.spacingSPlus
                    Icon {
                        id: chipIcon
                        visible: chip.linkable
                        anchors.verticalCenter: parent.verticalCenter
                        name: "open_in_new"
                        size: TamselTheme.metrics.fontBody
                        color: TamselTheme.tms.accent
                    }
                    TamselText {
                        objectName: "sourceChipLabel_" + chip.index
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth,
                                        content.room - (chipIcon.visible ? chipIcon.width + content.spacing : 0))
                        role: TamselText.Caption
                        strong: true
                        wrapMode: Text.WordWrap
                        color: TamselTheme.tms.accent
                        text: chip.label
                        Accessible.ignored: true
                    }
                }
            }
        }
    }

    TamselText {
        id: plain
        objectName: "citationPlainSource"
        visible: chips.count === 0 && rowState.plainSource !== ""
        width: parent.width
        role: TamselText.Body
        // The small body size when compact.
        font.pixelSize: Math.round((row.compact ? TamselTheme.metrics.fontSmall : TamselTheme.metrics.fontBody)
                                   * plain.TextScale.scale)
        font.italic: true
        wrapMode: Text.WordWrap
        color: TamselTheme.tms.textSecondary
        text: rowState.plainSource
    }
}
