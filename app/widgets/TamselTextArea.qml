import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// A plain-text field of several lines: an optional label, a box that grows
// from `minimumLines` to `maximumLines` and scrolls past that, and below it
// an error, a hint and a counter ("12/512"). The text area inside is what a
// screen reader meets: the label (or the placeholder) is its name, and the
// error, the hint and the count are its description. Focus given to the
// whole goes to the text area.
FocusScope {
    id: field

    property string label
    property string hint
    property string errorText
    property string placeholder
    property color placeholderColor: TamselTheme.tms.textTertiary
    // Holds the text to this many UTF-16 units: what is typed or pasted past
    // it is cut from the end of the insertion, never splitting a surrogate
    // pair; -1 holds nothing back.
    property int maximumLength: -1
    // The count shown against this limit; -1 shows none.
    property int counterLimit: maximumLength
    property int minimumLines: 1
    property int maximumLines: 1
    property alias text: area.text
    readonly property alias length: area.length
    property alias input: area
    property alias counterItem: counter
    readonly property string counterText: counterLimit >= 0 ? area.length + "/" + counterLimit : ""
    readonly property string spokenCount: counterLimit >= 0 ? area.length + " of " + counterLimit + " characters" : ""
    readonly property string spokenDescription: joined(joined(errorText, hint), spokenCount)
    signal edited(string text)
    onSpokenDescriptionChanged: area.Accessible.description = spokenDescription

    function joined(first, second) {
        return first === "" ? second : second === "" ? first : first + " " + second
    }

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: field.width
        spacing: TamselTheme.metrics.spacingXS

        TamselText {
            visible: field.label !== ""
            width: parent.width
            role: TamselText.Label
            text: field.label
            Accessible.ignored: true
        }
        Rectangle {
            id: box
            width: parent.width
            readonly property real line: area.font.pixelSize * 1.4
            height: Math.max(field.minimumLines * line, Math.min(field.maximumLines * line, area.contentHeight))
                    + area.topPadding + area.bottomPadding + 2 * border.width
            radius: TamselTheme.metrics.radiusM
            color: TamselTheme.tms.card
            border.width: area.activeFocus ? TamselTheme.metrics.focusRingWidth : 1
            border.color: area.activeFocus ? TamselTheme.tms.focusRing
                                           : field.errorText !== "" ? TamselTheme.tms.danger : TamselTheme.tms.cardBorder
            opacity: area.enabled ? 1 : 0.6
            ScrollView {
                // A focus scope of its own: focus given to the field passes
                // through it to the text.
                focus: true
                anchors.fill: parent
                anchors.margins: parent.border.width
                TextArea {
                    id: area
                    focus: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    placeholderText: field.placeholder
                    placeholderTextColor: field.placeholderColor
                    color: TamselTheme.tms.text
                    font.family: TamselTheme.sansFamily
                    font.pixelSize: Math.round(TamselTheme.metrics.fontBody * TextScale.scale)
                    selectByMouse: true
                    background: null
                    activeFocusOnTab: true
                    Accessible.name: field.label !== "" ? field.label : field.placeholder
                    // Set, not bound: Qt's text area writes its placeholder
                    // text over the description when a screen reader
                    // connects, and that must not stand.
                    Accessible.onDescriptionChanged: {
                        if (Accessible.description !== field.spokenDescription)
                            Accessible.description = field.spokenDescription
                    }
                    Component.onCompleted: Accessible.description = field.spokenDescription
                    // A one-line field takes Enter as nothing, not as a new line.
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
                    function isHigh(code) { return code >= 0xD800 && code <= 0xDBFF }
                    function isLow(code) { return code >= 0xDC00 && code <= 0xDFFF }
                    onTextChanged: {
                        if (field.maximumLength >= 0 && text.length > field.maximumLength) {
                            // What went in last ends at the caret: its tail is
                            // dropped, so a full field takes nothing more and
                            // the text around the caret stays as it was. Text
                            // set as a whole is cut at its end.
                            const over = text.length - field.maximumLength
                            let end = cursorPosition >= over ? cursorPosition : text.length
                            let start = end - over
                            if (start > 0 && isHigh(text.charCodeAt(start - 1)) && isLow(text.charCodeAt(start)))
                                --start
                            if (end < text.length && isHigh(text.charCodeAt(end - 1)) && isLow(text.charCodeAt(end)))
                                ++end
                            text = text.slice(0, start) + text.slice(end)
                            cursorPosition = start
                            return
                        }
                        field.edited(text)
                    }
                }
            }
        }
        TamselText {
            visible: field.errorText !== ""
            width: parent.width
            role: TamselText.Caption
            wrapMode: Text.WordWrap
            color: TamselTheme.tms.danger
            text: field.errorText
            Accessible.ignored: true
        }
        Row {
            visible: field.hint !== "" || field.counterLimit >= 0
            width: parent.width
            spacing: TamselTheme.metrics.spacingS
            TamselText {
                width: parent.width - (field.counterLimit >= 0 ? counter.width + parent.spacing : 0)
                role: TamselText.Caption
                wrapMode: Text.WordWrap
                maximumLineCount: 3
                color: TamselTheme.tms.textSecondary
                text: field.hint
                Accessible.ignored: true
            }
            TamselText {
                id: counter
                visible: field.counterLimit >= 0
                role: TamselText.Caption
                color: TamselTheme.tms.textSecondary
                text: field.counterText
                Accessible.ignored: true
            }
        }
    }
}
