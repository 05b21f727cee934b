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
        { serif: true, size: TamselTheme.metrics.fontDisplay, weight: Font.Bold, strongWeight: Font.ExtraBold },
        { serif: true, size: TamselTheme.metrics.fontHeadline, weight: Font.Bold, strongWeight: Font.ExtraBold },
        { serif: true, size: TamselTheme.metrics.fontTitle, weight: Font.Bold, strongWeight: Font.ExtraBold },
        { serif: true, size: TamselTheme.metrics.fontSubtitle, weight: Font.Bold, strongWeight: Font.ExtraBold },
        { serif: false, size: TamselTheme.metrics.fontBody, weight: Font.Normal, strongWeight: Font.Bold },
        { serif: false, size: TamselTheme.metrics.fontBody, weight: Font.DemiBold, strongWeight: Font.Bold },
        { serif: false, size: TamselTheme.metrics.fontCaption, weight: Font.Normal, strongWeight: Font.DemiBold }
    ][label.role]

    font.family: label.step.serif ? TamselTheme.serifFamily : TamselTheme.sansFamily
    font.pixelSize: Math.round(label.step.size * TextScale.scale)
    font.weight: label.strong ? label.step.strongWeight : label.step.weight
    color: TamselTheme.tms.text
    textFormat: Text.PlainText
    // Said explicitly: a Text made before a screen reader connects is not
    // exposed otherwise.
    Accessible.role: Accessible.StaticText
    Accessible.name: label.text
}
