pragma ComponentBehavior: Bound
import QtQuick
import Tamsel

// The forum profile's form: what the forum shows about the person, kept as a
// draft on every change and sent after a confirmation. Shown on its own page
// or in the forum home's place.
ForumScroll {
    id: form
    readonly property ForumProfileState profile: profileState
    signal closeRequested()
    objectName: "forumProfileForm"

    ForumProfileState {
        id: profileState
        objectName: "forumProfileState"
        onCloseRequested: form.closeRequested()
        onFieldsChanged: {
            if (nameField.text !== profileState.displayName)
                nameField.text = profileState.displayName
            if (taglineField.text !== profileState.tagline)
                taglineField.text = profileState.tagline
        }
    }
    Component.onCompleted: profileState.start()

    ForumStatus {
        width: parent.width
        screen: profileState
    }
    TamselText {
        width: parent.width
        wrapMode: Text.WordWrap
        text: "Choose what to make public. Your sign-in identity and email are not your forum byline."
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    TamselButton {
        objectName: "forumProfileSignIn"
        visible: !profileState.signedIn && profileState.signInOffered
        text: "Sign in or create account"
        onClicked: profileState.signInFromProfile()
    }
    TamselText {
        objectName: "forumProfileAvailability"
        width: parent.width
        wrapMode: Text.WordWrap
        role: TamselText.Label
        text: profileState.availabilityText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    TamselText {
        objectName: "forumProfileRevisionNotice"
        width: parent.width
        visible: profileState.revisionNotice
        wrapMode: Text.WordWrap
        text: "This draft uses an earlier profile revision. Reload and review current fields before making new edits."
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    TamselText {
        width: parent.width
        visible: profileState.otherAccountNotice
        wrapMode: Text.WordWrap
        text: "A saved profile draft from another account is shown for review. It will not be applied automatically."
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    TamselTextArea {
        id: nameField
        objectName: "forumProfileName"
        width: parent.width
        enabled: profileState.editable
        label: "Public display name"
        hint: "Your public name appears beside your posts. No email is required."
        placeholder: "A name for your posts"
        maximumLength: 160
        onEdited: (text) => profileState.editDisplayName(text)
    }
    TamselTextArea {
        id: taglineField
        objectName: "forumProfileTagline"
        width: parent.width
        enabled: profileState.editable
        label: "Public tagline"
        hint: "An optional line about you."
        placeholder: "Your interests, in a few words"
        maximumLength: 512
        onEdited: (text) => profileState.editTagline(text)
    }
    SettingsSwitchRow {
        objectName: "forumProfilePublic"
        width: parent.width
        enabled: profileState.editable
        title: "Make these profile fields public"
        checked: profileState.makePublic
        onCheckedChanged: {
            profileState.choosePublic(checked)
            checked = Qt.binding(() => profileState.makePublic)
        }
    }
    TamselText {
        width: parent.width
        wrapMode: Text.WordWrap
        text: "Choose an avatar for your forum profile."
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    TamselText {
        objectName: "forumProfileAvatarNotice"
        width: parent.width
        visible: profileState.unrenderableAvatar
        wrapMode: Text.WordWrap
        text: "The current avatar cannot be rendered in this app. It stays unchanged unless you choose another avatar or none."
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Flow {
        width: parent.width
        spacing: TamselTheme.metrics.spacingS
        Repeater {
            model: profileState.avatars
            TamselChip {
                id: chip
                required property int index
                required property string avatarRef
                required property string avatarLabel
                required property string avatarIcon
                objectName: "forumAvatar_" + index
                text: avatarLabel
                iconName: avatarIcon
                checkable: true
                checked: profileState.avatarRef === chip.avatarRef && !profileState.unrenderableAvatar
                enabled: profileState.editable
                onClicked: {
                    profileState.chooseAvatar(chip.avatarRef)
                    checked = Qt.binding(() => profileState.avatarRef === chip.avatarRef && !profileState.unrenderableAvatar)
                }
            }
        }
    }
    TamselText {
        objectName: "forumProfileSaveError"
        width: parent.width
        visible: profileState.saveError !== ""
        wrapMode: Text.WordWrap
        color: TamselTheme.tms.danger
        text: profileState.saveError
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }
    Flow {
        width: parent.width
        spacing: TamselTheme.metrics.spacingS
        TamselButton {
            objectName: "forumProfileReview"
            text: "Review profile changes"
            enabled: profileState.canReview
            Accessible.description: enabled ? "" : "Not available yet"
            onClicked: profileState.submit()
        }
        TamselButton {
            objectName: "forumProfileReload"
            variant: TamselButton.Text
            text: "Reload current profile"
            enabled: profileState.canReload
            onClicked: profileState.reload()
        }
        TamselButton {
            objectName: "forumProfileDiscard"
            variant: TamselButton.Text
            text: "Discard profile draft and leave"
            enabled: profileState.canDiscard
            onClicked: profileState.discardAndLeave()
        }
    }
    TamselText {
        width: parent.width
        wrapMode: Text.WordWrap
        color: TamselTheme.tms.textSecondary
        text: "You can delete any of your posts from its discussion. Clearing drafts on this device does not change the forum."
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    ForumLocalSaving {
        width: parent.width
        visible: profileState.showLocalSaving
        screen: profileState
    }
}
