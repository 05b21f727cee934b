import QtQuick
import Tamsel

// The forum data kept on this device: a section, collapsed at first, with
// the screen's draft cards and the ways to reload, keep or clear the copies.
Column {
    id: panel
    required property ForumScreenBase screen
    default property alias cards: cardColumn.data
    property bool expanded: false
    spacing: TamselTheme.metrics.spacingS

    TamselListRow {
        objectName: "forumDraftsSection"
        width: parent.width
        horizontalPadding: TamselTheme.metrics.spacingS
        minimumContentHeight: 0
        radius: 0
        title: "Drafts on this device"
        titleRole: TamselText.Label
        titleStrong: false
        subtitle: panel.screen.savingSubtitle
        trailingIcon: panel.expanded ? "expand_less" : "expand_more"
        trailingColor: TamselTheme.tms.text
        Accessible.description: panel.screen.savingSubtitle + (panel.expanded ? " Expanded." : " Collapsed.")
        onActivated: panel.expanded = !panel.expanded
    }
    Column {
        id: cardColumn
        width: parent.width
        visible: panel.expanded
        spacing: TamselTheme.metrics.spacingS
    }
    Column {
        width: parent.width
        visible: panel.expanded
        spacing: TamselTheme.metrics.spacingS
        TamselButton {
            objectName: "forumReloadLocal"
            variant: TamselButton.Text
            text: "Reload saved forum data"
            enabled: !panel.screen.busy
            onClicked: panel.screen.reloadLocalData()
        }
        TamselText {
            width: parent.width
            wrapMode: Text.WordWrap
            text: panel.screen.localSaving
                  ? "Forum drafts and original unresolved requests are saved here. These copies are separate from the forum. Anyone using this device or browser may be able to read them."
                  : "Drafts stay in this app session until you enable local saving. Sending an action requires a saved original request so you can check its receipt after reload."
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        TamselButton {
            objectName: "forumSaveOnDevice"
            visible: !panel.screen.localSaving
            variant: TamselButton.Text
            text: "Save forum drafts on this device"
            enabled: !panel.screen.busy
            onClicked: panel.screen.saveOnDevice()
        }
        TamselButton {
            objectName: "forumClearLocal"
            variant: TamselButton.Text
            text: "Clear local forum data"
            enabled: !panel.screen.busy
            onClicked: panel.screen.clearLocalData()
        }
    }
}
