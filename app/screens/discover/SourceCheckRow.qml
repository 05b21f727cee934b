import QtQuick
import Tamsel

// One source check under a fact or story: citation, where to look, when it
// was checked, and the button that opens it outside the app.
Column {
    id: row
    required property string key
    required property string citation
    required property string locatorLine
    required property string checkedLine
    required property string url
    signal openRequested(string url)

    topPadding: TamselTheme.metrics.spacingL
    spacing: TamselTheme.metrics.spacingXXS

    component Line: TamselText {
        width: parent ? parent.width : 0
        wrapMode: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Line { text: row.citation; strong: true }
    Line { text: row.locatorLine; role: TamselText.Caption; color: TamselTheme.tms.textSecondary }
    Line { text: row.checkedLine; role: TamselText.Caption; color: TamselTheme.tms.textSecondary }
    Item { width: 1; height: TamselTheme.metrics.spacingXS }
    TamselButton {
        objectName: row.key
        variant: TamselButton.Outlined
        iconName: "open_in_new"
        text: "Open source"
        Accessible.description: row.citation + ". Opens in your browser"
        onClicked: row.openRequested(row.url)
    }
}
