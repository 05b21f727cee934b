import QtQuick
import Tamsel

// Photos need an account: the padlock, why, and the sign-in button.
Column {
    id: panel
    signal signIn()
    width: parent ? parent.width : 0
    spacing: TamselTheme.metrics.spacingL

    Icon {
        anchors.horizontalCenter: parent.horizontalCenter
        name: "lock_open"
        size: 56
        color: TamselTheme.tms.slot(7)
    }
    TamselText {
        objectName: "scanSignInTitle"
        width: parent.width
        role: TamselText.Title
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: "Sign in to scan photos"
        Accessible.role: Accessible.Heading
    }
    ScanAlert { text: panel.visible ? "Sign in to scan photos" : "" }
    TamselText {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        color: TamselTheme.tms.textSecondary
        text: "New here? Signing in creates your free account."
    }
    ScanPrimaryButton {
        objectName: "scanSignInButton"
        iconName: "login"
        text: "Sign in or create account"
        onClicked: panel.signIn()
    }
}
