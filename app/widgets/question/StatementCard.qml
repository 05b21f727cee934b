import QtQuick
import Tamsel

// One statement of a two-truths question, labelled after the reveal and
// then read with what it was: the player's answer, the lie to find, or wrong.
Pressable {
    id: card

    property string text
    property bool selected: false
    // undefined, or whether the tapped statement was the lie.
    property var verdict: undefined
    property bool lie: false
    property string label
    property bool wide: false
    property bool tappable: true
    readonly property bool isRight: verdict === true
    readonly property bool isWrong: verdict === false
    readonly property bool onDark: isRight || isWrong || lie
    readonly property color badgeColor: isWrong ? TamselTheme.tms.verdictWrong
                                      : lie && verdict === undefined ? TamselTheme.tms.amber : TamselTheme.tms.accent

    // What the statement turned out to be, in words, once revealed.
    readonly property string verdictWords: isRight ? "your answer, correct answer"
        : isWrong ? "your answer, wrong"
        : lie && verdict === undefined && label !== "" ? "correct answer" : ""

    signal tapped()

    interactive: tappable
    onActivated: card.tapped()

    implicitHeight: Math.max(content.implicitHeight + 28, TamselTheme.metrics.touchTarget)
    radius: TamselTheme.metrics.radiusMPlus
    border.width: 1.5
    color: isRight ? TamselTheme.tms.verdictRightFill
         : isWrong ? TamselTheme.tms.verdictWrongFill
         : lie ? TamselTheme.tms.lieFill
         : selected ? TamselTheme.withAlpha(TamselTheme.tms.accent, 40)
                    : TamselTheme.tms.track
    border.color: isRight ? TamselTheme.tms.accent
                : isWrong ? TamselTheme.tms.verdictWrong
                : lie ? TamselTheme.tms.amber
                : selected ? TamselTheme.tms.accent
                           : TamselTheme.tms.track

    // What the fill shows on the page: marks and badges read on it.
    readonly property color shownFill: TamselTheme.over(card.color, TamselTheme.tms.background)

    Row {
        id: content
        x: 14
        width: card.width - 28
        anchors.verticalCenter: parent.verticalCenter
        spacing: TamselTheme.metrics.spacingS
        Icon {
            id: mark
            visible: card.isRight || card.isWrong
            name: card.isRight ? "check_circle" : "cancel"
            size: 20
            color: TamselTheme.inkFor(card.isRight ? TamselTheme.tms.accent : TamselTheme.tms.verdictWrong, card.shownFill)
            anchors.verticalCenter: parent.verticalCenter
        }
        TamselText {
            width: content.width - (mark.visible ? mark.width + content.spacing : 0)
                   - (badge.visible ? badge.width + content.spacing : 0)
            text: card.text
            role: card.wide ? TamselText.Subtitle : TamselText.Label
            font.family: TamselTheme.sansFamily
            font.weight: Font.DemiBold
            lineHeight: 1.4
            color: card.onDark ? TamselTheme.tms.onVerdict : TamselTheme.inkFor(TamselTheme.tms.text, card.shownFill)
            wrapMode: Text.Wrap
            anchors.verticalCenter: parent.verticalCenter
        }
        Rectangle {
            id: badge
            objectName: "label"
            visible: card.label !== ""
            width: badgeText.implicitWidth + 16
            height: badgeText.implicitHeight + 6
            radius: TamselTheme.metrics.radiusS
            color: TamselTheme.over(TamselTheme.withAlpha(card.badgeColor, 40), card.shownFill)
            anchors.verticalCenter: parent.verticalCenter
            TamselText {
                id: badgeText
                anchors.centerIn: parent
                text: card.label
                role: TamselText.Caption
                font.bold: true
                color: TamselTheme.inkFor(card.badgeColor, badge.color)
            }
        }
    }

    Accessible.name: card.text + (card.label !== "" ? ", " + card.label : "")
                     + (card.verdictWords !== "" ? ", " + card.verdictWords : "")
}
