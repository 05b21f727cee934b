import QtQuick
import Tamsel

// Text in one step of the type ramp: the step gives face, size (scaled by
// the text-scale rule) and weight; `strong` takes the step's heavier weight.
// Plain text by default, since text from outside is never read as markup.
Text {
    id: label

    enum Role { Display, Headline, Title, Subtitle, Body, Label, Caption }

    property int role: TamselText.Body
    property bool strong: false

    // Face, size before scaling, weight and strong weight of each step, in
    // the order of Role.
    readonly property var step: [
        { serif: true, size: 40, weight: Font.Bold, strongWeight: Font.ExtraBold },     // Display
        { serif: true, size: 28, weight: Font.Bold, strongWeight: Font.ExtraBold },     // Headline
        { serif: true, size: 20, weight: Font.Bold, strongWeight: Font.ExtraBold },     // Title
        { serif: true, size: 18, weight: Font.Bold, strongWeight: Font.ExtraBold },     // Subtitle
        { serif: false, size: 14, weight: Font.Normal, strongWeight: Font.Bold },       // Body
        { serif: false, size: 14, weight: Font.DemiBold, strongWeight: Font.Bold },     // Label
        { serif: false, size: 13, weight: Font.Normal, strongWeight: Font.DemiBold }    // Caption
    ][label.role]

    font.family: label.step.serif ? TamselTheme.serifFamily : TamselTheme.sansFamily
    font.pixelSize: Math.round(label.step.size * TamselTheme.textScale)
    font.weight: label.strong ? label.step.strongWeight : label.step.weight
    color: TamselTheme.tms.text
    textFormat: Text.PlainText
    // Said explicitly: a Text made before a screen reader connects is not
    // exposed otherwise.
    Accessible.role: Accessible.StaticText
    Accessible.name: label.text
}
