pragma ComponentBehavior: Bound
import QtQuick
import Tamsel

// The community guidelines, for reading or, before writing, to agree to.
ForumPage {
    id: page
    property bool requireAgreement: false
    // Where agreeing leads: the page that replaces this one, if any.
    property string nextPage
    property var nextProperties: ({})
    // A send waiting for the agreement: told once whether it was given.
    property ForumPrompts gate: null
    property bool gateAnswered: false
    title: "Community guidelines"

    function answerGate(agreed) {
        if (page.gate && !page.gateAnswered) {
            page.gateAnswered = true
            page.gate.answerGuidelines(agreed)
        }
    }
    // Left by the back button or any other way: not agreed.
    Component.onDestruction: page.answerGate(false)

    ForumGuidelinesState {
        id: guidelines
        objectName: "forumGuidelinesState"
        onAgreed: {
            if (page.nextPage !== "") {
                page.replaceWith(page.nextPage, page.nextProperties)
            } else {
                page.close()
                page.answerGate(true)
            }
        }
    }

    ForumScroll {
        objectName: "forumGuidelinesList"
        TamselText {
            width: parent.width
            role: TamselText.Subtitle
            wrapMode: Text.WordWrap
            text: "The Tamsel community is a friendly place to ask questions, swap ideas and share discoveries."
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Repeater {
            model: [
                "Be kind. Disagree with ideas, not people. No harassment, hate, threats or personal attacks.",
                "Keep it on topic: vegan food, nutrition, recipes and eating out. No spam, ads or links you were paid to post.",
                "Don't post anyone's private information.",
                "Health posts are personal experience, not medical advice.",
                "Report anything that breaks these rules; we review every report within 24 hours, remove what breaks them and may suspend accounts."
            ]
            TamselText {
                required property string modelData
                required property int index
                width: parent ? parent.width : 0
                wrapMode: Text.WordWrap
                text: (index + 1) + ". " + modelData
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        TamselText {
            width: parent.width
            wrapMode: Text.WordWrap
            strong: true
            text: "We have zero tolerance for objectionable content and abusive users."
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        TamselText {
            width: parent.width
            wrapMode: Text.WordWrap
            text: "By posting you agree to these guidelines and the Terms of Service."
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        TamselButton {
            objectName: "forumTerms"
            variant: TamselButton.Text
            text: "Read the Terms of Service"
            onClicked: guidelines.link.openTerms()
        }
        TamselText {
            width: parent.width
            wrapMode: Text.WordWrap
            text: "Questions? Email " + guidelines.link.supportEmail() + "."
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        TamselText {
            objectName: "forumAgreeError"
            width: parent.width
            visible: page.requireAgreement && guidelines.agreeError !== ""
            wrapMode: Text.WordWrap
            color: TamselTheme.tms.danger
            text: guidelines.agreeError
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        Row {
            visible: page.requireAgreement
            spacing: TamselTheme.metrics.spacingS
            TamselButton {
                objectName: "forumAgree"
                text: "I agree"
                enabled: !guidelines.agreeing
                onClicked: guidelines.agree()
            }
            TamselButton {
                objectName: "forumNotNow"
                variant: TamselButton.Text
                text: "Not now"
                enabled: !guidelines.agreeing
                onClicked: {
                    page.close()
                    page.answerGate(false)
                }
            }
        }
    }
}
