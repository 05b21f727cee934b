import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// A one-line text field of the kit: an optional label above the box, an
// optional leading icon in it, and below it an error, a hint and a counter
// ("12/64"). The field itself is the control (a screen reader meets one
// editable text): the label is its name, and the error, the hint and the
// count are its description. The label and the lines below sit in the
// field's insets, so a click on them lands in the field.
TextField {
    id: field

    property string label
    property string hint
    property string errorText
    // The count shown against this limit; -1 shows none. The field does not
    // cut what is typed at it (a screen's filter may drop characters first).
    property int counterLimit: -1
    // Said to a screen reader after the hint, not shown.
    property string spokenNote
    property string iconName
    property real iconSize: TamselTheme.metrics.iconSize - 4
    property color fill: TamselTheme.tms.surface
    property color outline: TamselTheme.tms.buttonOutline
    property real boxHeight: TamselTheme.metrics.buttonHeight
    // Between the label, the box and the lines below.
    property real spacing: TamselTheme.metrics.spacingXS
    property alias labelItem: labelText
    property alias counterItem: counter

    readonly property string counterText: counterLimit >= 0 ? length + "/" + counterLimit : ""
    readonly property string spokenCount: counterLimit >= 0 ? length + " of " + counterLimit + " characters" : ""
    readonly property bool footerShown: errorText !== "" || hint !== "" || counterLimit >= 0
    readonly property string spokenDescription: joined(joined(joined(errorText, hint), spokenNote), spokenCount)

    topInset: label !== "" ? labelText.height + spacing : 0
    bottomInset: footerShown ? footer.height + spacing : 0
    topPadding: topInset + padding
    bottomPadding: bottomInset + padding
    leftPadding: iconName !== "" ? TamselTheme.metrics.spacingXXXL : padding + TamselTheme.metrics.spacingXS
    placeholderTextColor: TamselTheme.tms.textTertiary
    color: TamselTheme.tms.text
    font.family: TamselTheme.sansFamily
    font.pixelSize: Math.round(TamselTheme.metrics.fontBody * TextScale.scale)
    selectByMouse: true
    Accessible.name: label !== "" ? label : placeholderText
    // Set, not bound: Qt's field writes its placeholder text over the
    // description when a screen reader connects, and that must not stand.
    onSpokenDescriptionChanged: Accessible.description = spokenDescription
    Accessible.onDescriptionChanged: {
        if (Accessible.description !== spokenDescription)
            Accessible.description = spokenDescription
    }
    Component.onCompleted: Accessible.description = spokenDescription

    function joined(first, second) {
        return first === "" ? second : second === "" ? first : first + " " + second
    }

    background: Rectangle {
        implicitHeight: field.boxHeight
        radius: TamselTheme.metrics.radiusM
        color: field.fill
        border.width: field.activeFocus ? TamselTheme.metrics.focusRingWidth : 1
        border.color: field.activeFocus ? TamselTheme.tms.focusRing
                                        : field.errorText !== "" ? TamselTheme.tms.danger : field.outline
        Icon {
            visible: field.iconName !== ""
            name: field.iconName
            size: field.iconSize
            x: TamselTheme.metrics.spacingM
            anchors.verticalCenter: parent.verticalCenter
            color: TamselTheme.tms.textSecondary
        }
    }

    TamselText {
        id: labelText
        visible: field.label !== ""
        width: field.width
        role: TamselText.Label
        color: TamselTheme.tms.textSecondary
        text: field.label
        Accessible.ignored: true
    }
    Column {
        id: footer
        visible: field.footerShown
        y: field.height - height
        width: field.width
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
            width: parent.width
            spacing: TamselTheme.metrics.spacingS
            TamselText {
                width: parent.width - (field.counterLimit >= 0 ? counter.width + parent.spacing : 0)
                role: TamselText.Caption
                wrapMode: Text.WordWrap
                maximumLineCount: 8
                elide: Text.ElideRight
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
