import QtQuick
import Tamsel

// One centred notice line with its icon, said to a screen reader when shown.
Item {
    id: message
    property string iconName: "info"
    property string text
    width: parent ? parent.width : 0
    implicitHeight: line.implicitHeight

    Row {
        id: line
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, message.width)
        spacing: TamselTheme.metrics.spacingS
        Icon {
            id: icon
            name: message.iconName
            size: 22
            color: TamselTheme.tms.slot(15)
            anchors.verticalCenter: parent.verticalCenter
        }
        TamselText {
            objectName: "scanMessageText"
            width: Math.min(implicitWidth, message.width - icon.width - line.spacing)
            text: message.text
            wrapMode: Text.WordWrap
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    ScanAlert { text: message.visible ? message.text : "" }
}
