import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// "Ingredient label": type, paste or photograph an ingredient list and read
// the offline verdict on it.
Item {
    id: screen
    objectName: "labelScanScreen"
    property string initialText: ""
    property bool typeFirst: false
    // Set by the Discover tab; nothing here reads it.
    property bool fromDiscover: false
    readonly property bool onStack: screen.StackView.index > 0

    function leave() {
        labelState.back()
        if (screen.onStack)
            screen.StackView.view.pop()
    }
    Keys.onEscapePressed: screen.leave()
    // The page stack hands focus to a page as it arrives; the field takes it from there.
    StackView.onActivated: screen.focusEmptyField()

    SnackBarQueue { id: snacks }
    LabelScanScreenState {
        id: labelState
        objectName: "labelScanState"
        snackBars: snacks
        initialText: screen.initialText
        typeFirst: screen.typeFirst
        onDisclosureOpenChanged: {
            if (labelState.disclosureOpen)
                disclosure.open()
        }
    }
    Component.onCompleted: labelState.start()
    // Once the first frame stands, past the page stack's own focus handling.
    Timer {
        running: true
        interval: 0
        onTriggered: screen.focusEmptyField()
    }

    ScanLayout {
        id: layout
        anchors.fill: parent
        title: "Ingredient label"
        hasBack: screen.onStack
        onBack: screen.leave()

        ScanWorking {
            objectName: "labelWorking"
            visible: labelState.body === LabelScanBody.Working
            text: labelState.workingText
            onCancel: labelState.cancelRead()
        }

        // Typing
        Column {
            id: typingStep
            visible: labelState.body === LabelScanBody.Typing
            width: parent.width
            spacing: TamselTheme.metrics.spacingM
            onVisibleChanged: screen.focusEmptyField()

            TamselTextArea {
                id: field
                objectName: "label-scan-text"
                width: parent.width
                text: labelState.text
                placeholder: "Paste or type the ingredient list"
                placeholderColor: TamselTheme.tms.textSecondary
                maximumLength: labelState.textLimit
                counterLimit: labelState.textLimit
                counterItem.objectName: "labelScanCount"
                minimumLines: 4
                maximumLines: 5
                input.padding: TamselTheme.metrics.spacingM
                // Only text the field holds: never past its limit.
                onEdited: (text) => labelState.text = text
            }
            VeganVerdictCard {
                verdict: labelState.verdictCard
            }
            ScanLink {
                objectName: "labelPhotoInstead"
                visible: labelState.available
                iconName: "photo_camera"
                text: labelState.photoLabel
                onClicked: labelState.takePhoto()
            }
        }

        // A result from a photo or text typed earlier
        Column {
            visible: labelState.body === LabelScanBody.Result
            width: parent.width
            spacing: TamselTheme.metrics.spacingL
            VeganVerdictCard {
                verdict: labelState.verdictCard
            }
            ScanMessage {
                objectName: "labelNoList"
                visible: labelState.verdictCard.kind === ""
                iconName: "search"
                text: "We couldn't find an ingredient list in that text."
            }
            ScanPrimaryButton {
                objectName: "labelPhotoAgain"
                visible: labelState.available
                iconName: "photo_camera"
                text: labelState.photoLabel
                onClicked: labelState.takePhoto()
            }
            ScanLink {
                objectName: "labelEdit"
                iconName: "edit"
                text: "Edit ingredients"
                onClicked: labelState.typeInstead()
            }
        }

        Column {
            visible: labelState.body === LabelScanBody.SignIn
            width: parent.width
            spacing: TamselTheme.metrics.spacingL
            ScanSignIn {
                onSignIn: labelState.signIn()
            }
            ScanLink {
                objectName: "labelTypeInsteadSignIn"
                iconName: "keyboard"
                text: "Type instead"
                onClicked: labelState.typeInstead()
            }
        }

        Column {
            visible: labelState.body === LabelScanBody.Hero
            width: parent.width
            spacing: TamselTheme.metrics.spacingL
            ScanMessage {
                objectName: "labelProblem"
                visible: labelState.problem !== ""
                text: labelState.problem
            }
            ScanHero {
                iconName: "document_scanner"
                headline: "Choose a photo of the ingredient list"
                buttonLabel: labelState.photoLabel
                actionable: labelState.available
                onActivated: labelState.takePhoto()
            }
            ScanLink {
                objectName: "labelTypeInstead"
                iconName: "keyboard"
                text: "Type instead"
                onClicked: labelState.typeInstead()
            }
        }

        TamselText {
            objectName: "labelProblemAfter"
            visible: labelState.problemAfter
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: TamselTheme.tms.slot(8)
            text: labelState.problem
        }
        ScanAlert { text: labelState.problemAfter ? labelState.problem : "" }
    }

    // The empty field takes the focus as soon as it shows.
    function focusEmptyField() {
        if (labelState.body === LabelScanBody.Typing && field.length === 0)
            field.forceActiveFocus(Qt.OtherFocusReason)
    }
    Connections {
        target: labelState
        function onViewChanged() { screen.focusEmptyField() }
    }

    ScanDisclosure {
        id: disclosure
        text: labelState.disclosureText
        onAnswer: (accepted) => labelState.answerDisclosure(accepted)
    }
    SnackBarHost { queue: snacks }
}
