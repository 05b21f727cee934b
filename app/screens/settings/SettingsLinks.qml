import QtQuick
import Tamsel

// The About section's links: the sources page, the product's web pages and
// the support mail.
Column {
    id: links
    // Given "merch", "privacy", "terms" or "support".
    signal open(string which)
    signal openSources()
    spacing: TamselTheme.metrics.spacingXS

    // A link of accent colour: its outlined icon, its label and, right after it,
    // where it leads.
    component LinkRow: TamselListRow {
        titleColor: TamselTheme.tms.accent
        iconSize: 18
        iconColor: TamselTheme.tms.accent
        trailingIcon: "open_in_new"
        trailingIconSize: 16
        trailingColor: TamselTheme.tms.accent
        trailingInline: true
        spacing: TamselTheme.metrics.spacingM
        minimumContentHeight: 0
        hoverColor: TamselTheme.withAlpha(TamselTheme.tms.accent, 20)
        // The ring runs just inside the row's edge.
        ringGap: -TamselTheme.metrics.focusRingWidth
    }

    LinkRow {
        width: links.width
        objectName: "settingsSources"
        drawnIcon: "menu_book_outlined"
        title: "View all sources"
        trailingIcon: "chevron_right"
        onActivated: links.openSources()
    }
    LinkRow {
        width: links.width
        objectName: "settingsMerch"
        drawnIcon: "storefront_outlined"
        title: "Tamsel merch"
        Accessible.description: "Opens in your browser"
        onActivated: links.open("merch")
    }
    LinkRow {
        width: links.width
        objectName: "settingsPrivacy"
        drawnIcon: "privacy_tip_outlined"
        title: "Privacy Policy"
        Accessible.description: "Opens in your browser"
        onActivated: links.open("privacy")
    }
    LinkRow {
        width: links.width
        objectName: "settingsTerms"
        drawnIcon: "gavel_outlined"
        title: "Terms of Service"
        Accessible.description: "Opens in your browser"
        onActivated: links.open("terms")
    }
    LinkRow {
        width: links.width
        objectName: "settingsSupport"
        drawnIcon: "mail_outline"
        title: "Contact support"
        Accessible.description: "Opens your email app"
        onActivated: links.open("support")
    }
}
