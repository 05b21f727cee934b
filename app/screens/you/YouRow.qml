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
    // Enter and Return press as Space does; the screen reader's press is a click.
    Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) row.clicked() }
    Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) row.clicked() }
    Accessible.onPressAction: row.clicked()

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
                    Accessible.ignored: true
                }
                TamselText {
                    width: parent.width
                    role: TamselText.Caption
                    color: TamselTheme.tms.textSecondary
                    text: row.subtitle
                    wrapMode: Text.WordWrap
                    Accessible.ignored: true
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

    // Over the card, which would hide a ring drawn behind it.
    Rectangle {
        objectName: "focusRing"
        visible: row.visualFocus
        anchors.fill: parent
        anchors.margins: -TamselTheme.metrics.focusRingWidth
        z: 1000
        radius: TamselTheme.metrics.radiusCard + TamselTheme.metrics.focusRingWidth
        color: "transparent"
        border.width: TamselTheme.metrics.focusRingWidth
        border.color: TamselTheme.tms.focusRing
    }
}
