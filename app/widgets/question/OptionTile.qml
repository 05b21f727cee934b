import QtQuick
import Tamsel

// One answer option; styled right or wrong once revealed, and then read
// with what it was: the player's answer, the correct one, or wrong.
Pressable {
    id: tile

    property string label
    property bool wide: false
    property bool compact: false
    property bool isCorrect: false
    property bool isSelected: false
    property bool revealed: false
    // A choice to record: a radio mark shows the chosen option.
    property bool choosing: false
    property bool tappable: true
    property int entranceDelay: 0
    readonly property bool pressed: tappable && tile.down
    readonly property bool showsRight: revealed && isCorrect
    readonly property bool showsWrong: revealed && !isCorrect && isSelected
    readonly property real innerSpacing: compact ? TamselTheme.metrics.spacingS : wide ? TamselTheme.metrics.spacingM : TamselTheme.metrics.spacingL

    // What the option turned out to be, in words, once revealed.
    readonly property string verdictWords: !revealed ? ""
        : isCorrect && isSelected ? "your answer, correct answer"
        : isCorrect ? "correct answer"
        : isSelected ? "your answer, wrong" : ""

    signal tapped()

    interactive: tappable
    onActivated: tile.tapped()

    implicitHeight: Math.max(row.implicitHeight + 2 * innerSpacing, TamselTheme.metrics.touchTarget)
    radius: TamselTheme.metrics.radiusM
    color: showsRight ? TamselTheme.withAlpha(TamselTheme.tms.primary, 64)
         : showsWrong ? TamselTheme.withAlpha(TamselTheme.tms.dangerDeep, 51)
                      : TamselTheme.withAlpha(TamselTheme.tms.track, 204)
    border.color: showsRight ? TamselTheme.tms.accent
                : showsWrong ? TamselTheme.tms.danger
                             : TamselTheme.withAlpha(TamselTheme.tms.accentSoft, 64)
    border.width: revealed && (showsRight || showsWrong) ? 1 : 0.5
    Behavior on color { ColorAnimation { duration: 210 * TamselTheme.durationScale } }
    // The translucent fill as it shows on the page: labels and marks are
    // made readable on it.
    property color pageColor: TamselTheme.tms.background
    readonly property color shownFill: TamselTheme.over(tile.color, tile.pageColor)
    Behavior on border.color { ColorAnimation { duration: 210 * TamselTheme.durationScale } }

    scale: pressed ? 0.96 : 1
    Behavior on scale { NumberAnimation { duration: 90 * TamselTheme.durationScale; easing.type: Easing.OutQuad } }

    // The glow of a right answer.
    Rectangle {
        visible: tile.showsRight
        anchors.fill: parent
        anchors.margins: -TamselTheme.metrics.glowWidth
        z: -1
        radius: tile.radius + TamselTheme.metrics.glowWidth
        color: "transparent"
        border.width: TamselTheme.metrics.glowWidth
        border.color: TamselTheme.withAlpha(TamselTheme.tms.accent, 60)
    }

    Row {
        id: row
        x: tile.innerSpacing
        width: tile.width - 2 * tile.innerSpacing
        anchors.verticalCenter: parent.verticalCenter
        spacing: TamselTheme.metrics.spacingS
        Rectangle {
            id: radio
            objectName: "optionRadio"
            visible: tile.choosing
            width: 20
            height: 20
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: TamselTheme.inkFor(tile.isSelected ? TamselTheme.tms.accent : TamselTheme.tms.textSecondary, tile.shownFill)
            anchors.verticalCenter: parent.verticalCenter
            Rectangle {
                visible: tile.isSelected
                anchors.centerIn: parent
                width: 10
                height: 10
                radius: width / 2
                color: radio.border.color
            }
        }
        TamselText {
            width: row.width - (mark.visible ? mark.width + row.spacing : 0) - (radio.visible ? radio.width + row.spacing : 0)
            text: tile.label
            role: tile.wide ? TamselText.Title : TamselText.Body
            font.weight: Font.DemiBold
            font.family: TamselTheme.sansFamily
            color: TamselTheme.inkFor(TamselTheme.tms.textEmphasis, tile.shownFill)
            wrapMode: Text.Wrap
            anchors.verticalCenter: parent.verticalCenter
        }
        Icon {
            id: mark
            visible: tile.showsRight || tile.showsWrong
            name: tile.showsRight ? "check_circle" : "cancel"
            color: TamselTheme.inkFor(tile.showsRight ? TamselTheme.tms.accent : TamselTheme.tms.danger, tile.shownFill)
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Accessible.name: tile.verdictWords !== "" ? tile.label + ", " + tile.verdictWords : tile.label
    Accessible.role: tile.choosing ? Accessible.RadioButton : Accessible.Button
    Accessible.checkable: tile.choosing
    Accessible.checked: tile.choosing && tile.isSelected
    Accessible.selected: tile.choosing && tile.isSelected

    // Entrance once per question; the verdict effects once per reveal.
    opacity: 0
    transform: Translate { id: offset }
    Component.onCompleted: entrance.start()
    SequentialAnimation {
        id: entrance
        PauseAnimation { duration: tile.entranceDelay * TamselTheme.durationScale }
        ParallelAnimation {
            NumberAnimation { target: tile; property: "opacity"; from: 0; to: 1; duration: 240 * TamselTheme.durationScale }
            NumberAnimation { target: offset; property: "y"; from: tile.height * 0.18; to: 0; duration: 300 * TamselTheme.durationScale; easing.type: Easing.OutCubic }
        }
    }
    onShowsRightChanged: if (showsRight) grow.start()
    onShowsWrongChanged: if (showsWrong) shake.start()
    SequentialAnimation {
        id: grow
        NumberAnimation { target: tile; property: "scale"; to: 1.035; duration: 260 * TamselTheme.durationScale; easing.type: Easing.OutElastic }
        NumberAnimation { target: tile; property: "scale"; to: 1; duration: 260 * TamselTheme.durationScale; easing.type: Easing.OutQuad }
    }
    SequentialAnimation {
        id: shake
        loops: 1
        NumberAnimation { target: offset; property: "x"; to: 5; duration: 63 * TamselTheme.durationScale }
        NumberAnimation { target: offset; property: "x"; to: -5; duration: 126 * TamselTheme.durationScale }
        NumberAnimation { target: offset; property: "x"; to: 5; duration: 126 * TamselTheme.durationScale }
        NumberAnimation { target: offset; property: "x"; to: 0; duration: 65 * TamselTheme.durationScale }
    }
}
