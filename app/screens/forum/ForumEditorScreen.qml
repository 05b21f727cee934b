pragma ComponentBehavior: Bound
import QtQuick
import Tamsel

// Writing to the forum: a new discussion, a reply, an edit of one's own post
// or a report. Every change is written into the draft at once.
ForumPage {
    id: page
    property alias draftKey: editor.draftKey
    property alias operation: editor.operation
    property alias initialBody: editor.initialBody
    title: editor.pageTitle
    screen: editor
    holdsBack: !editor.canLeaveFreely
    onBackRequested: editor.leave()

    ForumEditorState {
        id: editor
        objectName: "forumEditorState"
        onCloseRequested: page.close()
        onKeepDraftRequested: keepSheet.open()
        onFieldsChanged: {
            if (titleField.text !== editor.titleText)
                titleField.text = editor.titleText
            if (textField.text !== editor.text)
                textField.text = editor.text
        }
    }
    Component.onCompleted: {
        editor.start()
        titleField.text = editor.titleText
        textField.text = editor.text
    }

    ForumScroll {
        objectName: "forumEditorList"
        ForumStatus {
            width: parent.width
            screen: editor
        }
        Column {
            width: parent.width
            visible: !editor.signedIn
            spacing: TamselTheme.metrics.spacingS
            TamselText {
                width: parent.width
                wrapMode: Text.WordWrap
                text: "Sign in or create your free account before continuing. This draft has not been sent with another account."
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            TamselButton {
                objectName: "forumEditorSignIn"
                visible: editor.signInOffered
                text: "Sign in or create account"
                onClicked: editor.signInKeepingDraft()
            }
        }
        TamselText {
            width: parent.width
            visible: editor.otherAccountDraft
            wrapMode: Text.WordWrap
            text: "This saved draft was started with another account. Review it and confirm the current account before sending."
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        TamselText {
            width: parent.width
            visible: editor.editing
            wrapMode: Text.WordWrap
            text: "Plain-text replacement. We can read the displayed post, not its original Markdown. Formatting and images will not be retained. Review the replacement before saving."
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        TamselTextArea {
            id: titleField
            objectName: "forumTitleField"
            width: parent.width
            visible: editor.creating
            enabled: !editor.locked
            label: "Discussion title"
            hint: "Give your discussion a clear title."
            maximumLength: 512
            minimumLines: 1
            maximumLines: 2
            onEdited: (text) => editor.editTitle(text)
        }
        Column {
            width: parent.width
            visible: editor.reporting
            spacing: TamselTheme.metrics.spacingS
            TamselText {
                width: parent.width
                role: TamselText.Label
                text: "Reason for report"
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Flow {
                width: parent.width
                spacing: TamselTheme.metrics.spacingS
                Repeater {
                    model: editor.reasons
                    TamselChip {
                        required property string modelData
                        required property int index
                        objectName: "forumReason_" + index
                        text: modelData
                        checkable: true
                        checked: editor.reportReason === modelData
                        enabled: !editor.locked
                        onClicked: {
                            editor.chooseReason(modelData)
                            checked = Qt.binding(() => editor.reportReason === modelData)
                        }
                    }
                }
            }
        }
        TamselTextArea {
            id: textField
            objectName: "forumTextField"
            width: parent.width
            enabled: !editor.locked
            label: editor.textLabel
            hint: editor.reporting ? "Add anything that helps moderators." : "Share an idea, recipe or question."
            minimumLines: editor.reporting ? 2 : 4
            maximumLines: editor.reporting ? 5 : 10
            onEdited: (text) => editor.editText(text)
        }
        TamselText {
            objectName: "forumSaveError"
            width: parent.width
            visible: editor.saveError !== ""
            wrapMode: Text.WordWrap
            color: TamselTheme.tms.danger
            text: editor.saveError
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        TamselButton {
            objectName: "forumSend"
            text: editor.sendLabel
            enabled: editor.sendEnabled
            Accessible.description: enabled ? "" : "Not available yet"
            onClicked: editor.submit()
        }
        ForumLocalSaving {
            width: parent.width
            visible: editor.showLocalSaving
            screen: editor
        }
    }

    BottomSheet {
        id: keepSheet
        objectName: "forumKeepDraftDialog"
        title: "Keep this draft?"
        property string choice: ""
        onAboutToShow: choice = ""
        onClosed: editor.answerKeep(choice)
        Column {
            width: parent ? parent.width : 360
            spacing: TamselTheme.metrics.spacingM
            TamselText {
                width: parent.width
                role: TamselText.Title
                text: keepSheet.title
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            TamselText {
                width: parent.width
                wrapMode: Text.WordWrap
                text: "This draft is only in this app session. Save it on this device, discard it, or keep editing."
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Flow {
                width: parent.width
                spacing: TamselTheme.metrics.spacingS
                TamselButton {
                    objectName: "forumKeepEditing"
                    variant: TamselButton.Text
                    text: "Keep editing"
                    onClicked: keepSheet.close()
                }
                TamselButton {
                    objectName: "forumDiscardDraft"
                    variant: TamselButton.Text
                    text: "Discard draft"
                    onClicked: { keepSheet.choice = "discard"; keepSheet.close() }
                }
                TamselButton {
                    objectName: "forumSaveDraftOnDevice"
                    text: "Save on device"
                    onClicked: { keepSheet.choice = "save"; keepSheet.close() }
                }
            }
        }
    }
}
