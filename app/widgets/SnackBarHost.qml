import QtQuick
import Tamsel

// Shows the current message of a SnackBarQueue at the bottom of its parent.
Item {
    id: host
    property SnackBarQueue queue
    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    height: bar.height + 32
    visible: queue !== null && queue.showing

    Rectangle {
        id: bar
        objectName: "snackBar"
        width: Math.min(host.width - 32, 560)
        height: Math.max(48, row.implicitHeight + 24)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        radius: 12
        color: TamselTheme.tms.textStrong
        readonly property color ink: TamselTheme.tms.background

        Row {
            id: row
            anchors.fill: parent
            anchors.leftMargin: 20
            anchors.rightMargin: 8
            spacing: 12
            Text {
                width: row.width - action.width - row.spacing
                anchors.verticalCenter: parent.verticalCenter
                text: host.queue ? host.queue.message : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: TamselTheme.sansFamily
                font.pixelSize: TamselTheme.sp(14)
                color: bar.ink
            }
            TamselButton {
                id: action
                kind: "text"
                visible: host.queue !== null && host.queue.actionLabel !== ""
                width: visible ? implicitWidth : 0
                text: host.queue ? host.queue.actionLabel : ""
                anchors.verticalCenter: parent.verticalCenter
                onClicked: host.queue.triggerAction()
                // Readable on the inverted bar.
                contentItem: Text {
                    text: action.text
                    textFormat: Text.PlainText
                    font.family: TamselTheme.sansFamily
                    font.pixelSize: TamselTheme.sp(14)
                    font.weight: 700
                    color: TamselTheme.readableOn(bar.color, TamselTheme.tms.accentSoft, bar.ink)
                }
            }
        }
    }
}
