import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// The app's first page: the welcome flow on a first run, the main scaffold
// once onboarding is complete, and an empty page until the flag is known.
Rectangle {
    id: gate
    objectName: "entryGate"
    color: TamselTheme.tms.background

    EntryGateState {
        id: gateState
        onboarding: Services.onboarding
    }

    Loader {
        anchors.fill: parent
        focus: true
        sourceComponent: gateState.page === EntryGateState.Main ? mainPage
                       : gateState.page === EntryGateState.Welcome ? welcomePage
                                                               : null
    }

    Component {
        id: welcomePage
        WelcomeScreen {}
    }
    Component {
        id: mainPage
        MainScaffold {
            canPop: gate.StackView.view !== null && gate.StackView.view.depth > 1
        }
    }
}
