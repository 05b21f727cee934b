import QtQuick
import Tamsel

// The summary's score ring with score/total in its centre.
Item {
    id: ringBox
    property int score: 0
    property int total: 0
    property int percent: 0
    property bool wide: false
    Accessible.role: Accessible.StaticText
    Accessible.name: score + " of " + total + " correct"

    ScoreRing {
        anchors.fill: parent
        progress: ringBox.percent
    }
    TamselText {
        anchors.centerIn: parent
        role: TamselText.Display
        strong: true
        font.pixelSize: ringBox.wide ? TamselTheme.metrics.fontDisplayPlus : TamselTheme.metrics.fontNumeral
        text: ringBox.score + "/" + ringBox.total
        // The ring already reads the score.
        Accessible.ignored: true
    }
}
