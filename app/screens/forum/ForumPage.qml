import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// The frame of every forum screen: the top bar with the title and the page's
// actions, the body, the confirmation dialog and transient messages.
Rectangle {
    id: page
    property string title
    // The state whose prompts this page shows; null for a page without any.
    property ForumScreenBase screen: null
    // The forum's links, opened in the system browser.
    readonly property ForumLink link: page.screen ? page.screen.link : null
    default property alias content: holder.data
    property alias actions: bar.actions
    readonly property bool onStack: page.StackView.index > 0
    // A page that holds leaving back handles this instead of the pop.
    property bool holdsBack: false
    signal backRequested()

    color: TamselTheme.tms.background
    Accessible.role: Accessible.Pane
    Accessible.name: title

    // Opens the editor for a request, through the guidelines when they must
    // be agreed to first.
    function openEditor(request) {
        const editor = {
            objectName: "forumEditorScreen",
            draftKey: request.draftKey,
            operation: request.operation,
            initialBody: request.body
        }
        if (request.gated)
            AppPages.openAppPageFile(page, Qt.resolvedUrl("ForumGuidelinesScreen.qml"), {
                objectName: "forumGuidelinesScreen",
                requireAgreement: true,
                nextPage: Qt.resolvedUrl("ForumEditorScreen.qml").toString(),
                nextProperties: editor
            })
        else
            AppPages.openAppPageFile(page, Qt.resolvedUrl("ForumEditorScreen.qml"), editor)
    }

    function close() {
        if (page.onStack)
            page.StackView.view.pop()
    }
    function replaceWith(next, properties) {
        page.StackView.view.replace(page, next, properties)
    }

    function goBack() {
        if (page.holdsBack)
            page.backRequested()
        else if (page.onStack)
            page.StackView.view.pop()
    }
    Keys.onEscapePressed: (event) => {
        if (page.holdsBack) {
            page.backRequested()
            event.accepted = true
        } else {
            event.accepted = false
        }
    }

    SnackBarQueue { id: snacks }

    TamselAppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: page.title
        showBack: page.onStack
        onBackClicked: page.goBack()
    }
    Item {
        id: holder
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }

    Connections {
        target: page.screen ? page.screen.prompts : null
        function onConfirmRequested() { confirm.open() }
        function onFailureShown(text) { snacks.show(text) }
        // A send that waits for the agreement: the guidelines page answers it.
        function onGuidelinesRequested() {
            const prompts = page.screen.prompts
            if (!AppPages.openAppPageFile(page, Qt.resolvedUrl("ForumGuidelinesScreen.qml"), {
                objectName: "forumGuidelinesScreen",
                requireAgreement: true,
                gate: prompts
            }))
                prompts.answerGuidelines(false)
        }
    }
    Connections {
        target: page.link
        function onLinkNotOpened() { snacks.show("The link could not be opened.", "", 4000) }
    }

    BottomSheet {
        id: confirm
        objectName: "forumConfirmDialog"
        title: page.screen ? page.screen.prompts.title : ""
        property bool answered: false
        onAboutToShow: answered = false
        // Any way out but the confirm button declines.
        onClosed: if (!answered && page.screen) page.screen.prompts.answer(false)
        Column {
            width: parent ? parent.width : 360
            spacing: TamselTheme.metrics.spacingM
            TamselText {
                width: parent.width
                role: TamselText.Title
                wrapMode: Text.WordWrap
                text: confirm.title
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Flickable {
                width: parent.width
                height: Math.min(message.implicitHeight, 240)
                contentHeight: message.implicitHeight
                clip: true
                TamselText {
                    id: message
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: page.screen ? page.screen.prompts.message : ""
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Row {
                anchors.right: parent.right
                spacing: TamselTheme.metrics.spacingS
                TamselButton {
                    objectName: "forumConfirmCancel"
                    variant: TamselButton.Text
                    text: "Cancel"
                    onClicked: confirm.close()
                }
                TamselButton {
                    objectName: "forumConfirmAccept"
                    text: page.screen ? page.screen.prompts.confirmLabel : ""
                    onClicked: {
                        confirm.answered = true
                        if (page.screen)
                            page.screen.prompts.answer(true)
                        confirm.close()
                    }
                }
            }
        }
    }

    SnackBarHost {
        z: 200
        queue: snacks
    }
}
