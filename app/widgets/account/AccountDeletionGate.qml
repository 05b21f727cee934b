import QtQuick
import Tamsel

// Holds the deletion controls and shows them only while the server says it
// supports account deletion; an empty box otherwise.
Item {
    id: gate
    objectName: "accountDeletionGate"
    default property alias content: holder.data
    implicitWidth: holder.childrenRect.width
    implicitHeight: gateState.supported ? holder.childrenRect.height : 0
    clip: true

    AccountDeletionGateState {
        id: gateState
        objectName: "accountDeletionGateState"
    }
    Component.onCompleted: gateState.start()

    Item {
        id: holder
        width: gate.width
        height: childrenRect.height
        visible: gateState.supported
    }
}
