import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// One destination of the main scaffold's tab bar, with the streak badge
// when it carries one. Its icon is filled while selected, outlined otherwise.
TabButton {
    id: destination
    property string label
    // Names of the two forms of its drawn icon.
    property string outlinedIcon
    property string filledIcon
    property bool isSelected: false
    property bool showsBadge: false
    property bool badgeHighlighted: false
    property int streak: 0
    property string streakLabel

    focusPolicy: Qt.StrongFocus
    // Selection follows the tab controller, not a click.
    checkable: false
    Accessible.role: Accessible.PageTab
    Accessible.name: label
    // The streak is read out on the unselected icon.
    Accessible.description: showsBadge && !isSelected ? streakLabel : ""
    Accessible.selected: isSelected
    // A page tab offers no press action of its own; screen readers switch tabs through it.
    Accessible.onPressAction: destination.clicked()
    Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) destination.clicked() }
    Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) destination.clicked() }

    contentItem: Item {}

    Rectangle {
        id: pill
        width: 56
        height: 30
        radius: height / 2
        anchors.horizontalCenter: parent.horizontalCenter
        y: 8
        color: destination.isSelected ? TamselTheme.tms.accentSoft : "transparent"
        DrawnIcon {
            objectName: "destinationIcon"
            anchors.centerIn: parent
            name: destination.isSelected ? destination.filledIcon : destination.outlinedIcon
            size: 22
            color: destination.isSelected ? TamselTheme.readableOn(pill.color, TamselTheme.tms.textStrong, TamselTheme.tms.background)
                                          : TamselTheme.tms.textSecondary
        }
        Rectangle {
            id: badge
            objectName: "streakBadge"
            visible: destination.showsBadge
            readonly property color fill: destination.isSelected && destination.badgeHighlighted
                                          ? TamselTheme.tms.highlight : TamselTheme.tms.accent
            x: parent.width - width / 2 - 10
            y: -4
            height: 18
            width: Math.max(18, count.implicitWidth + 8)
            radius: height / 2
            color: fill
            Accessible.role: Accessible.StaticText
            Accessible.name: destination.streakLabel
            Text {
                id: count
                anchors.centerIn: parent
                text: destination.streak
                textFormat: Text.PlainText
                font.family: TamselTheme.sansFamily
                font.pixelSize: TamselTheme.metrics.fontTiny
                font.weight: Font.Bold
                color: TamselTheme.readableOn(badge.fill, TamselTheme.tms.textStrong, TamselTheme.tms.background)
            }
        }
    }
    TamselText {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: pill.bottom
        anchors.topMargin: TamselTheme.metrics.spacingXS
        role: TamselText.Caption
        strong: destination.isSelected
        text: destination.label
        color: destination.isSelected ? TamselTheme.tms.textStrong : TamselTheme.tms.textSecondary
    }

    background: Rectangle {
        color: destination.hovered ? TamselTheme.withAlpha(TamselTheme.tms.track, 120) : "transparent"
        border.width: destination.visualFocus ? TamselTheme.metrics.focusRingWidth : 0
        border.color: TamselTheme.tms.focusRing
    }
}
