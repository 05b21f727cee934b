import QtQuick
import Tamsel

Rectangle {
    id: root
    objectName: "mainPage"
    color: TamselTheme.theme.scaffoldBackground
    implicitWidth: 1280
    implicitHeight: 720

    Binding { target: TamselTheme; property: "viewWidth"; value: root.width }

    BrandLaunch {
        anchors.fill: parent

        Column {
            anchors.centerIn: parent
            spacing: 16
            BrandMark {
                anchors.horizontalCenter: parent.horizontalCenter
                markHeight: 96
            }
            Text {
                objectName: "brandTitle"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Tamsel"
                textFormat: Text.PlainText
                color: TamselTheme.tms.textStrong
                font.pixelSize: TamselTheme.sp(40)
                font.family: TamselTheme.serifFamily
                font.weight: 700
            }
        }
    }
}
