import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// One choice of the summary's share sheet: an icon, a title and a subtitle.
ItemDelegate {
    id: choice
    property string iconName
    property string title
    property string subtitle
    Accessible.name: title
    // Delegates take no focus by default; this one is a choice Tab must reach.
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) choice.clicked() }
    Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) choice.clicked() }

    contentItem: Row {
        spacing: TamselTheme.metrics.spacingL
        Icon { name: choice.iconName; size: 24; anchors.verticalCenter: parent.verticalCenter }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            TamselText { role: TamselText.Subtitle; strong: true; text: choice.title }
            TamselText { role: TamselText.Caption; color: TamselTheme.tms.textSecondary; text: choice.subtitle }
        }
    }
    background: Rectangle {
        color: choice.hovered ? TamselTheme.withAlpha(TamselTheme.tms.accent, 20) : "transparent"
        border.width: choice.visualFocus ? TamselTheme.metrics.focusRingWidth : 0
        border.color: TamselTheme.tms.focusRing
    }
}
