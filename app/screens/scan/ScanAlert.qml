import QtQuick

// Says its text once to a screen reader, and again whenever it changes:
// Qt 6.4 has no live regions, so each text comes as a new alert.
Loader {
    id: alert
    property string text
    active: false
    onTextChanged: {
        alert.active = false
        alert.active = alert.text !== ""
    }
    Component.onCompleted: alert.active = alert.text !== ""
    // qmllint disable unqualified
    sourceComponent: Item {
        Accessible.role: Accessible.AlertMessage
        Accessible.name: alert.text
    }
    // qmllint enable unqualified
}
