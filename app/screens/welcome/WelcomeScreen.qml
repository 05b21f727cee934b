import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// The first-run welcome: the intro quiz or straight to the categories.
Rectangle {
    id: screen
    objectName: "welcomeScreen"
    color: TamselTheme.tms.background
    Accessible.role: Accessible.Pane
    Accessible.name: "Welcome"

    // Wide above 600 logical pixels; every size below is wide / narrow.
    readonly property bool wide: width > 600

    WelcomeScreenState {
        id: welcomeState
        // The quiz page reads the prepared quiz, or the error, from the provider;
        // the end of the first quiz completes onboarding.
        onQuizPrepared: AppPages.openAppPageFile(screen, Qt.resolvedUrl("../quiz/QuizScreen.qml"))
    }

    ScrollPage {
        id: scroller
        objectName: "welcomeScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: page.height

        Item {
            id: page
            width: scroller.width
            // The content is centred in the room left by the margins.
            height: Math.max(scroller.height, content.height + 2 * vMargin)
            readonly property real hMargin: screen.wide ? TamselTheme.metrics.spacingXXXXXL : TamselTheme.metrics.spacingXXLPlus
            readonly property real vMargin: screen.wide ? TamselTheme.metrics.spacingXXXXL : TamselTheme.metrics.spacingXXL

            Column {
                id: content
                width: Math.min(page.width - 2 * page.hMargin, screen.wide ? 680 : 520)
                anchors.horizontalCenter: parent.horizontalCenter
                y: Math.max(page.vMargin, (page.height - height) / 2)
                Rectangle {
                    id: badge
                    objectName: "welcomeBadge"
                    readonly property real inner: screen.wide ? 34 : 26
                    width: mark.width + 2 * inner
                    height: width
                    radius: width / 2
                    anchors.horizontalCenter: parent.horizontalCenter
                    color: TamselTheme.tms.card
                    border.width: 2
                    border.color: TamselTheme.withAlpha(TamselTheme.tms.primary, 64)
                    Accessible.role: Accessible.Graphic
                    Accessible.name: "Tamsel"

                    TintedSvg {
                        id: mark
                        anchors.centerIn: parent
                        width: screen.wide ? 88 : 68
                        height: screen.wide ? 96 : 74
                        source: TamselTheme.assetUrl("assets/branding/tamsel.svg")
                        color: TamselTheme.tms.text
                        Accessible.ignored: true
                    }
                }
                Item { width: 1; height: screen.wide ? 36 : 28 }
                TamselText {
                    id: title
                    objectName: "welcomeTitle"
                    width: parent.width
                    role: screen.wide ? TamselText.Display : TamselText.Headline
                    font.weight: Font.ExtraBold
                    horizontalAlignment: Text.AlignHCenter
                    text: "Tamsel"
                    color: TamselTheme.tms.text
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Item { width: 1; height: screen.wide ? 16 : 12 }
                TamselText {
                    id: tagline
                    objectName: "welcomeTagline"
                    width: parent.width
                    role: screen.wide ? TamselText.Title : TamselText.Subtitle
                    font.family: TamselTheme.sansFamily
                    font.weight: Font.Normal
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    lineHeight: 1.4
                    text: "Surprising facts about food,\nanimals, and the plant-based world."
                    color: TamselTheme.tms.textSecondary
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Item { width: 1; height: screen.wide ? 64 : 48 }
                Button {
                    id: start
                    objectName: "welcome_start"
                    width: parent.width
                    topPadding: screen.wide ? TamselTheme.metrics.spacingXXL : TamselTheme.metrics.spacingXL
                    bottomPadding: topPadding
                    text: "Try a 5-question intro quiz →"
                    focusPolicy: Qt.StrongFocus
                    // The press action, found by name: a handler on
                    // Accessible would list "Press" a second time.
                    function accessiblePressAction() { start.clicked() }
                    Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) start.clicked() }
                    Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) start.clicked() }
                    contentItem: Text {
                        text: start.text
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        font.family: TamselTheme.sansFamily
                        font.pixelSize: Math.round((screen.wide ? TamselTheme.metrics.fontTitlePlus : TamselTheme.metrics.fontSubtitlePlus) * TamselTheme.textScale)
                        font.weight: Font.Bold
                        color: TamselTheme.tms.buttonText
                    }
                    background: Rectangle {
                        radius: TamselTheme.metrics.radiusL
                        color: start.down ? Qt.darker(TamselTheme.tms.buttonFill, 1.1) : TamselTheme.tms.buttonFill
                        border.width: start.visualFocus ? TamselTheme.metrics.focusRingWidth : 0
                        border.color: TamselTheme.tms.focusRing
                    }
                    onClicked: welcomeState.startIntroQuiz()
                }
                Item { width: 1; height: screen.wide ? 18 : 14 }
                Button {
                    id: skip
                    objectName: "welcome_skip"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Skip to categories"
                    flat: true
                    focusPolicy: Qt.StrongFocus
                    function accessiblePressAction() { skip.clicked() }
                    Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) skip.clicked() }
                    Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) skip.clicked() }
                    contentItem: Text {
                        text: skip.text
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        font.family: TamselTheme.sansFamily
                        font.pixelSize: Math.round((screen.wide ? TamselTheme.metrics.fontLead : TamselTheme.metrics.fontBody) * TamselTheme.textScale)
                        color: TamselTheme.tms.textSecondary
                    }
                    background: Rectangle {
                        implicitHeight: TamselTheme.metrics.touchTarget
                        radius: TamselTheme.metrics.radiusL
                        color: skip.hovered ? TamselTheme.tms.track : "transparent"
                        border.width: skip.visualFocus ? TamselTheme.metrics.focusRingWidth : 0
                        border.color: TamselTheme.tms.focusRing
                    }
                    onClicked: welcomeState.skipToHome()
                }
            }
        }
    }

    Component.onCompleted: welcomeState.shown()
}
