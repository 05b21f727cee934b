import QtQuick
import Tamsel

// One choice of the quiz-length picker, from the home state's list.
TamselButton {
    id: lengthButton
    required property string label
    required property int length
    required property string name
    objectName: lengthButton.name
    width: parent ? parent.width : 0
    variant: TamselButton.Outlined
    text: lengthButton.label
    // The standard length stands out; the others read as plain text.
    strong: lengthButton.length === 10
    labelColor: strong ? TamselTheme.tms.accent : TamselTheme.tms.text
    Accessible.name: text
}
