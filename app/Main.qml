import QtQuick

Rectangle {
    id: root
    objectName: "mainPage"
    color: "#F6F4EE"
    implicitWidth: 1280
    implicitHeight: 720

    Text {
        objectName: "brandTitle"
        anchors.centerIn: parent
        text: "Tamsel"
        color: "#2F3B2A"
        font.pixelSize: 48
        font.family: "serif"
    }
}
