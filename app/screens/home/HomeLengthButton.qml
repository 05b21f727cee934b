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
    font.bold: lengthButton.length === 10
    Accessible.name: text
}
