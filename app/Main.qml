import QtQuick
import Tamsel

// The window's content: the app's page stack under the brand launch. The
// first page is the brand page.
Rectangle {
    id: root
    objectName: "mainPage"
    color: TamselTheme.theme.scaffoldBackground
    implicitWidth: 1280
    implicitHeight: 720

    Binding { target: TamselTheme; property: "viewWidth"; value: root.width }

    BrandLaunch {
        anchors.fill: parent

        NavigatorView {
            objectName: "pages"
            anchors.fill: parent
            initialItem: brandPage
        }
    }

    Component {
        id: brandPage
        Item {
            Column {
                anchors.centerIn: parent
                spacing: TamselTheme.metrics.spacingL
                BrandMark {
                    anchors.horizontalCenter: parent.horizontalCenter
                    markHeight: 96
                }
                TamselText {
                    objectName: "brandTitle"
                    anchors.horizontalCenter: parent.horizontalCenter
                    role: TamselText.Display
                    text: "Tamsel"
                    color: TamselTheme.tms.textStrong
                }
            }
        }
    }
}
