pragma Singleton
import QtQuick

// The fixed verdict colours that every question view shares.
QtObject {
    readonly property color rightFill: "#1f4a2a"
    readonly property color wrongFill: "#4a1f1f"
    readonly property color wrongRed: "#ff5252"
    readonly property color amber: "#ffd54f"
    readonly property color lieFill: "#3a2a14"
}
