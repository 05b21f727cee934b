import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// One entry of the You tab: a card with an icon, a title, a subtitle and,
// when it leads on, a chevron.
AbstractButton {
    id: row
    property string iconName
    property string title
    property string subtitle
    property bool chevron: true

    implicitHeight: card.implicitHeight
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: subtitle

    contentItem: Item {}

    TamselCard {
        id: card
        width: row.width
        Item {
            width: parent.width
            height: Math.max(texts.height, TamselTheme.metrics.touchTarget)
            Icon {
                id: leading
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                name: row.iconName
            }
            Column {
                id: texts
                anchors.left: leading.right
                anchors.leftMargin: TamselTheme.metrics.spacingL
                anchors.right: trailing.left
                anchors.rightMargin: TamselTheme.metrics.spacingS
                anchors.verticalCenter: parent.verticalCenter
                TamselText {
                    width: parent.width
                    role: TamselText.Body
                    strong: true
                    text: row.title
                    elide: Text.ElideRight
                }
                TamselText {
                    width: parent.width
                    role: TamselText.Caption
                    color: TamselTheme.tms.textSecondary
                    text: row.subtitle
                    wrapMode: Text.WordWrap
                }
            }
            Icon {
                id: trailing
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: row.chevron
                width: visible ? implicitWidth : 0
                name: "chevron_right"
                color: TamselTheme.tms.textSecondary
            }
        }
    }

    background: Rectangle {
        radius: TamselTheme.metrics.radiusCard
        color: "transparent"
        border.width: row.visualFocus ? TamselTheme.metrics.focusRingWidth : 0
        border.color: TamselTheme.tms.text
    }
}
