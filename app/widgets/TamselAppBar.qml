import QtQuick
import Tamsel

// The top bar: optional back button, serif title, trailing actions.
Rectangle {
    id: bar
    property string title
    property bool showBack: false
    default property alias actions: trailing.data
    signal backClicked()

    implicitHeight: TamselTheme.metrics.appBarHeight + (TextScale.scale - 1) * 16
    color: TamselTheme.tms.background

    Row {
        anchors.left: parent.left
        anchors.leftMargin: bar.showBack ? TamselTheme.metrics.spacingXS : TamselTheme.metrics.spacingXL
        anchors.verticalCenter: parent.verticalCenter
        spacing: TamselTheme.metrics.spacingXS
        TamselIconButton {
            objectName: "appBarBack"
            visible: bar.showBack
            iconName: "arrow_back"
            Accessible.name: "Back"
            onClicked: bar.backClicked()
        }
        TamselText {
            objectName: "appBarTitle"
            role: TamselText.Title
            text: bar.title
            color: TamselTheme.tms.text
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            // The page's title: a screen reader lists it among the headings.
            Accessible.role: Accessible.Heading
            Accessible.ignored: bar.title === ""
        }
    }
    Row {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: TamselTheme.metrics.spacingM
        anchors.verticalCenter: parent.verticalCenter
        spacing: TamselTheme.metrics.spacingXS
    }
}
