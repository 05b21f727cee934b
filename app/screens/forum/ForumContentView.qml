pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// A post as plain text, selectable, and one button per safe link, opened in
// the system browser.
Column {
    id: view
    property string html
    property ForumLink link: null
    readonly property forumContentValue content: ForumText.content(view.html)
    spacing: TamselTheme.metrics.spacingS

    TextEdit {
        objectName: "forumPostText"
        width: view.width
        readOnly: true
        selectByMouse: true
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        text: view.content.text
        color: view.content.failed ? TamselTheme.tms.textSecondary : TamselTheme.tms.text
        selectionColor: TamselTheme.tms.accent
        font.family: TamselTheme.sansFamily
        font.pixelSize: Math.round(TamselTheme.metrics.fontBody * TamselTheme.textScale)
        activeFocusOnTab: false
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Repeater {
        model: view.content.links
        TamselButton {
            id: linkButton
            required property string modelData
            required property int index
            objectName: "forumLink_" + index
            variant: TamselButton.Outlined
            iconName: "open_in_new"
            text: "Open link: " + view.content.hosts[index]
            implicitHeight: Math.max(48, implicitContentHeight + topPadding + bottomPadding)
            implicitWidth: Math.max(48, implicitContentWidth + leftPadding + rightPadding)
            Accessible.name: "Open HTTPS link: " + modelData
            Accessible.description: "Opens in your browser"
            ToolTip.visible: hovered || visualFocus
            ToolTip.text: modelData
            onClicked: if (view.link) view.link.openLink(modelData)
        }
    }
}
