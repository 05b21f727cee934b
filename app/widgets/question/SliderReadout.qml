pragma ComponentBehavior: Bound
import QtQuick
import Tamsel

// After a slider answer: the verdict line, what the player said against the
// answer, and the proximity.
Column {
    id: readout

    required property SliderQuestionState viewState
    property bool wide: false
    property bool tight: false

    spacing: TamselTheme.metrics.spacingS

    TamselText {
        objectName: "verdictText"
        width: readout.width
        text: readout.viewState.verdictText
        font.pixelSize: Math.round((readout.tight ? TamselTheme.metrics.fontTitle : readout.wide ? TamselTheme.metrics.fontHeadline : TamselTheme.metrics.fontTitlePlus) * TextScale.scale)
        font.bold: true
        color: readout.viewState.within ? TamselTheme.tms.accent : TamselTheme.tms.amberInk
        horizontalAlignment: Text.AlignHCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Row {
        width: readout.width
        Repeater {
            model: readout.viewState.figures
            delegate: Column {
                id: figure
                required property string caption
                required property string value
                required property string name
                required property bool verdictTinted
                width: readout.width / 2
                TamselText {
                    width: parent.width
                    text: figure.caption
                    role: TamselText.Caption
                    color: TamselTheme.tms.textSecondary
                    horizontalAlignment: Text.AlignHCenter
                }
                TamselText {
                    objectName: figure.name
                    width: parent.width
                    text: figure.value
                    font.pixelSize: Math.round((readout.tight ? TamselTheme.metrics.fontHeadlineSmall : readout.wide ? TamselTheme.metrics.fontNumeralSmall : TamselTheme.metrics.fontHeadlineMedium) * TextScale.scale)
                    font.bold: true
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 10
                    elide: Text.ElideRight
                    color: !figure.verdictTinted ? TamselTheme.tms.textSecondary
                         : readout.viewState.within ? TamselTheme.tms.accent : TamselTheme.tms.amberInk
                    horizontalAlignment: Text.AlignHCenter
                }
            }
        }
    }
    TamselText {
        objectName: "proximityText"
        width: readout.width
        text: readout.viewState.proximityText
        color: TamselTheme.tms.textSecondary
        horizontalAlignment: Text.AlignHCenter
    }
}
