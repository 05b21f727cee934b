import QtQuick
import Tamsel

// The window's content: the app's page stack under the brand launch. The
// first page is the entry gate.
Rectangle {
    id: root
    objectName: "mainPage"
    color: TamselTheme.tms.surface
    implicitWidth: 1280
    implicitHeight: 720

    // The text-scale rule follows the window's width.
    Binding { target: TamselTheme; property: "viewWidth"; value: root.width }

    BrandLaunch {
        anchors.fill: parent

        NavigatorView {
            id: pages
            objectName: "pages"
            anchors.fill: parent
            focus: true
            initialItem: EntryGate {}
        }
    }

    MainPageState { id: mainState }

    // Made only when this start has something to tell: most have nothing,
    // and its texts and button would cost every start their fonts.
    Loader {
        active: mainState.damagedPreferencesCopy !== "" || mainState.unreadablePreferencesPath !== ""
        // qmllint disable unqualified
        sourceComponent: DamagedPreferencesNotice {
            copyPath: mainState.damagedPreferencesCopy
            unreadablePath: mainState.unreadablePreferencesPath
            unreadableReason: mainState.unreadablePreferencesReason
        }
        // qmllint enable unqualified
    }

    Binding {
        target: pages.navigator
        property: "observer"
        value: mainState.navigatorObserver
    }
}
