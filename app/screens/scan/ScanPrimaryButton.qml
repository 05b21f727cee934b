import QtQuick
import Tamsel

// A filled button as wide as the column, 56 high; disabled without an action.
TamselButton {
    id: button
    property bool actionable: true
    width: parent ? parent.width : implicitWidth
    height: 56
    enabled: button.actionable
    Accessible.description: button.actionable ? "" : "Not available yet"
    contentItem: Item {
        implicitHeight: 56
        Row {
            anchors.centerIn: parent
            spacing: TamselTheme.metrics.spacingS
            Icon {
                visible: button.iconName !== ""
                name: button.iconName
                size: 20 * TamselTheme.textScale
                color: button.foreground
                anchors.verticalCenter: parent.verticalCenter
            }
            TamselText {
                role: TamselText.Label
                strong: true
                text: button.text
                color: button.foreground
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
