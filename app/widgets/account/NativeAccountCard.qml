import QtQuick
import Tamsel

// The Account section's card while nobody is signed in: what signing in
// gives, or the last failure, and the button that starts a sign-in; while an
// account operation runs, a progress ring in the button's place.
TamselCard {
    id: card
    objectName: "nativeAccountCard"
    // A function without arguments, or null.
    property var signInAction: null
    property bool busy: false
    property string errorText: ""

    NativeAccountCardState {
        id: cardState
        busy: card.busy
        errorText: card.errorText
        hasAction: typeof card.signInAction === "function"
    }

    Row {
        width: parent.width
        spacing: TamselTheme.metrics.spacingM
        Icon {
            id: personIcon
            name: "person_outline"
            color: TamselTheme.tms.accent
            anchors.verticalCenter: parent.verticalCenter
        }
        TamselText {
            width: parent.width - personIcon.width - parent.spacing
            anchors.verticalCenter: parent.verticalCenter
            role: TamselText.Subtitle
            wrapMode: Text.WordWrap
            text: "Your Tamsel account"
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }

    TamselText {
        objectName: "accountCardMessage"
        width: parent.width
        wrapMode: Text.WordWrap
        color: TamselTheme.tms.textSecondary
        text: cardState.message
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Item {
        width: parent.width
        height: Math.max(signInButton.implicitHeight, progress.height)

        CircularProgress {
            id: progress
            objectName: "accountCardProgress"
            width: 24
            height: 24
            strokeWidth: 2
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: cardState.showsProgress
            Accessible.name: "Signing in"
        }
        TamselButton {
            id: signInButton
            objectName: "accountCardSignIn"
            variant: TamselButton.Filled
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: !cardState.showsProgress
            enabled: cardState.buttonEnabled
            text: "Sign in or create account"
            Accessible.name: text
            onClicked: {
                const action = card.signInAction
                if (typeof action === "function")
                    action()
            }
        }
    }
}
