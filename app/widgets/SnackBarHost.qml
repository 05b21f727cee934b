import QtQuick
import Tamsel

// Shows the current message of a SnackBarQueue at the bottom of its parent.
Item {
    id: host
    property SnackBarQueue queue
    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    height: bar.height + 2 * TamselTheme.metrics.spacingL
    visible: queue !== null && queue.showing

    Rectangle {
        id: bar
        objectName: "snackBar"
        width: Math.min(host.width - 2 * TamselTheme.metrics.spacingL, TamselTheme.metrics.snackBarMaxWidth)
        height: Math.max(TamselTheme.metrics.snackBarMinHeight, row.implicitHeight + 2 * TamselTheme.metrics.spacingM)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: TamselTheme.metrics.spacingL
        radius: TamselTheme.metrics.radiusM
        color: TamselTheme.tms.textStrong
        readonly property color ink: TamselTheme.tms.background

        Row {
            id: row
            anchors.fill: parent
            anchors.leftMargin: TamselTheme.metrics.spacingXL
            anchors.rightMargin: TamselTheme.metrics.spacingS
            spacing: TamselTheme.metrics.spacingM
            TamselText {
                width: row.width - action.width - row.spacing
                anchors.verticalCenter: parent.verticalCenter
                text: host.queue ? host.queue.message : ""
                wrapMode: Text.Wrap
                color: bar.ink
                // Read out as it appears, as the room's and the quiz's notices are.
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
            TamselButton {
                id: action
                variant: TamselButton.Text
                visible: host.queue !== null && host.queue.actionLabel !== ""
                width: visible ? implicitWidth : 0
                text: host.queue ? host.queue.actionLabel : ""
                anchors.verticalCenter: parent.verticalCenter
                onClicked: host.queue.triggerAction()
                // Readable on the inverted bar.
                contentItem: TamselText {
                    role: TamselText.Label
                    strong: true
                    text: action.text
                    verticalAlignment: Text.AlignVCenter
                    color: TamselTheme.readableOn(bar.color, TamselTheme.tms.accentSoft, bar.ink)
                }
            }
        }
    }
}
