import QtQuick
import Tamsel

// The app's first page: the welcome flow on a first run, the main scaffold
// once onboarding is complete, and an empty page until the flag is known.
FocusScope {
    id: gate
    objectName: "entryGate"

    Rectangle {
        anchors.fill: parent
        color: TamselTheme.tms.background
    }

    EntryGateState {
        id: gateState
    }

    Loader {
        id: pageLoader
        anchors.fill: parent
        focus: true
        source: gateState.page === EntryGateState.Main ? "MainScaffold.qml"
              : gateState.page === EntryGateState.Welcome ? "../welcome/WelcomeScreen.qml"
                                                          : ""
        onLoaded: gateState.pageLoaded()
    }
}
