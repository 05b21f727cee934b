import QtQuick
import Tamsel

// "Scan a photo": who reads the photo, asked before the first one.
// Closing it any other way than "Continue" counts as no.
BottomSheet {
    id: sheet
    property string text
    property bool answered: false
    signal answer(bool accepted)
    title: "Scan a photo"

    onAboutToShow: sheet.answered = false
    onClosed: {
        if (!sheet.answered)
            sheet.answer(false)
    }
    function reply(accepted) {
        sheet.answered = true
        sheet.close()
        sheet.answer(accepted)
    }

    Column {
        width: parent ? parent.width : 0
        spacing: TamselTheme.metrics.spacingL
        bottomPadding: TamselTheme.metrics.spacingL
        TamselText {
            width: parent.width
            role: TamselText.Title
            text: "Scan a photo"
            Accessible.role: Accessible.Heading
        }
        TamselText {
            objectName: "scanDisclosureText"
            width: parent.width
            wrapMode: Text.WordWrap
            text: sheet.text
        }
        Row {
            anchors.right: parent.right
            spacing: TamselTheme.metrics.spacingS
            TamselButton {
                objectName: "scanDisclosureCancel"
                variant: TamselButton.Text
                text: "Cancel"
                onClicked: sheet.reply(false)
            }
            TamselButton {
                objectName: "scanDisclosureContinue"
                text: "Continue"
                onClicked: sheet.reply(true)
            }
        }
    }
}
