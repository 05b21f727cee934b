import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// The About section's links: the sources page, the product's web pages and
// the support mail.
Column {
    id: links
    // Given "merch", "privacy", "terms" or "support".
    signal open(string which)
    signal openSources()
    spacing: TamselTheme.metrics.spacingXS

    component LinkRow: AbstractButton {
        id: linkRow
        property string iconName
        property string label
        property string trailingIcon: "open_in_new"
        topPadding: TamselTheme.metrics.spacingS
        bottomPadding: TamselTheme.metrics.spacingS
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Link
        Accessible.name: label
        Accessible.onPressAction: linkRow.clicked()
        Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) linkRow.clicked() }
        Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) linkRow.clicked() }
        background: Rectangle {
            radius: TamselTheme.metrics.radiusM
            color: linkRow.hovered ? TamselTheme.withAlpha(TamselTheme.tms.accent, 20) : "transparent"
            border.width: linkRow.visualFocus ? TamselTheme.metrics.focusRingWidth : 0
            border.color: TamselTheme.tms.focusRing
        }
        contentItem: Row {
            spacing: TamselTheme.metrics.spacingM
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: linkRow.iconName
                size: 18
                color: TamselTheme.tms.accent
            }
            TamselText {
                anchors.verticalCenter: parent.verticalCenter
                role: TamselText.Body
                strong: true
                color: TamselTheme.tms.accent
                text: linkRow.label
                Accessible.ignored: true
            }
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: linkRow.trailingIcon
                size: 16
                color: TamselTheme.tms.accent
            }
        }
    }

    LinkRow {
        width: links.width
        objectName: "settingsSources"
        iconName: "menu_book"
        label: "View all sources"
        trailingIcon: "chevron_right"
        onClicked: links.openSources()
    }
    LinkRow {
        width: links.width
        objectName: "settingsMerch"
        iconName: "storefront"
        label: "Tamsel merch"
        onClicked: links.open("merch")
    }
    LinkRow {
        width: links.width
        objectName: "settingsPrivacy"
        iconName: "privacy_tip"
        label: "Privacy Policy"
        onClicked: links.open("privacy")
    }
    LinkRow {
        width: links.width
        objectName: "settingsTerms"
        iconName: "gavel"
        label: "Terms of Service"
        onClicked: links.open("terms")
    }
    LinkRow {
        width: links.width
        objectName: "settingsSupport"
        iconName: "mail_outline"
        label: "Contact support"
        onClicked: links.open("support")
    }
}
