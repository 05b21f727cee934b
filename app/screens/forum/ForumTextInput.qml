import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// A labelled plain-text field with help text and an optional counter.
Column {
    id: field
    property string label
    property string help
    property string placeholder
    property int maximumLength: -1
    property int minimumLines: 1
    property int maximumLines: 1
    property alias text: area.text
    property alias input: area
    signal edited(string text)
    spacing: TamselTheme.metrics.spacingXS

    TamselText {
        width: parent.width
        role: TamselText.Label
        text: field.label
    }
    Rectangle {
        width: parent.width
        readonly property real line: area.font.pixelSize * 1.4
        height: Math.max(field.minimumLines * line, Math.min(field.maximumLines * line, area.implicitHeight))
                + 2 * TamselTheme.metrics.spacingS
        radius: TamselTheme.metrics.radiusS
        color: TamselTheme.tms.card
        border.width: area.activeFocus ? 2 : 1
        border.color: area.activeFocus ? TamselTheme.tms.accent : TamselTheme.tms.cardBorder
        opacity: area.enabled ? 1 : 0.6
        TextArea {
            id: area
            anchors.fill: parent
            anchors.margins: parent.border.width
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            placeholderText: field.placeholder
            placeholderTextColor: TamselTheme.tms.textTertiary
            color: TamselTheme.tms.text
            font.family: TamselTheme.sansFamily
            font.pixelSize: Math.round(TamselTheme.metrics.fontBody * TamselTheme.textScale)
            background: null
            activeFocusOnTab: true
            Accessible.name: field.label
            Accessible.description: field.help
            // One-line fields take Enter as nothing, not as a new line.
            Keys.onReturnPressed: (event) => { event.accepted = field.maximumLines === 1 }
            Keys.onEnterPressed: (event) => { event.accepted = field.maximumLines === 1 }
            // Tab leaves the field, never types a tab: a keyboard user is not trapped.
            Keys.onTabPressed: (event) => {
                const next = area.nextItemInFocusChain(true)
                if (next)
                    next.forceActiveFocus(Qt.TabFocusReason)
                event.accepted = true
            }
            Keys.onBacktabPressed: (event) => {
                const previous = area.nextItemInFocusChain(false)
                if (previous)
                    previous.forceActiveFocus(Qt.BacktabFocusReason)
                event.accepted = true
            }
            onTextChanged: {
                if (field.maximumLength >= 0 && text.length > field.maximumLength) {
                    text = text.slice(0, field.maximumLength)
                    return
                }
                field.edited(text)
            }
        }
    }
    Row {
        width: parent.width
        TamselText {
            width: parent.width - counter.width
            role: TamselText.Caption
            wrapMode: Text.WordWrap
            maximumLineCount: 3
            color: TamselTheme.tms.textSecondary
            text: field.help
        }
        TamselText {
            id: counter
            visible: field.maximumLength >= 0
            role: TamselText.Caption
            color: TamselTheme.tms.textSecondary
            text: area.text.length + "/" + field.maximumLength
        }
    }
}
