import QtQuick
import Tamsel

// The "Scan" card: a tile for each admitted photo feature and always the
// typed entry, each opening its scan page.
Rectangle {
    id: card
    objectName: "scanEntryCard"
    readonly property int tiles: (entry.labelShown ? 1 : 0) + (entry.fridgeShown ? 1 : 0)
    readonly property bool sideBySide: entry.sideBySide(tileArea.width, TamselTheme.textScale, card.tiles)

    function openLabel(typeFirst) {
        AppPages.openAppPageFile(card, Qt.resolvedUrl("LabelScanScreen.qml"),
                                 { initialText: "", typeFirst: typeFirst, fromDiscover: true })
    }
    function openFridge() {
        AppPages.openAppPageFile(card, Qt.resolvedUrl("FridgeScanScreen.qml"), { fromDiscover: true })
    }

    ScanEntryCardState { id: entry }

    implicitHeight: content.implicitHeight + 18 + 8
    radius: 28
    color: TamselTheme.withAlpha(TamselTheme.tms.accent, 18)
    border.width: 1
    border.color: TamselTheme.withAlpha(TamselTheme.tms.accent, 70)
    Accessible.role: Accessible.Grouping
    Accessible.name: "Scan"

    component Tile: Pressable {
        id: tile
        property string iconName
        property string title
        property string subtitle
        implicitHeight: Math.max(88, tileRow.implicitHeight + 28)
        radius: TamselTheme.metrics.radiusTile
        color: TamselTheme.tms.background
        Accessible.name: tile.title
        Accessible.description: tile.subtitle
        Row {
            id: tileRow
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 28
            spacing: TamselTheme.metrics.spacingM
            Rectangle {
                width: 52
                height: 52
                radius: width / 2
                anchors.verticalCenter: parent.verticalCenter
                color: TamselTheme.withAlpha(TamselTheme.tms.accent, 36)
                Icon {
                    anchors.centerIn: parent
                    name: tile.iconName
                    size: 28
                    color: TamselTheme.tms.accent
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 52 - parent.spacing
                spacing: TamselTheme.metrics.spacingXXS
                TamselText {
                    width: parent.width
                    role: TamselText.Subtitle
                    strong: true
                    elide: Text.ElideRight
                    text: tile.title
                    Accessible.ignored: true
                }
                TamselText {
                    width: parent.width
                    role: TamselText.Caption
                    color: TamselTheme.tms.textSecondary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: tile.subtitle
                    Accessible.ignored: true
                }
            }
        }
    }

    Column {
        id: content
        x: 16
        y: 18
        width: parent.width - 32

        TamselText {
            role: TamselText.Headline
            strong: true
            font.weight: Font.ExtraBold
            text: "Scan"
            Accessible.role: Accessible.Heading
        }
        Item { width: 1; height: card.tiles > 0 ? 14 : 0 }
        Item {
            id: tileArea
            visible: card.tiles > 0
            width: parent.width
            implicitHeight: card.sideBySide ? Math.max(labelTile.implicitHeight, fridgeTile.implicitHeight)
                                            : (entry.labelShown ? labelTile.implicitHeight : 0)
                                              + (entry.fridgeShown ? fridgeTile.implicitHeight : 0)
                                              + (card.tiles > 1 ? 10 : 0)
            height: implicitHeight
            readonly property real tileWidth: card.sideBySide ? (width - 12 * (card.tiles - 1)) / card.tiles : width
            Tile {
                id: labelTile
                objectName: "scan-label"
                visible: entry.labelShown
                width: tileArea.tileWidth
                height: card.sideBySide ? tileArea.height : implicitHeight
                iconName: "document_scanner"
                title: "Ingredient label"
                subtitle: "Snap the list"
                onActivated: card.openLabel(false)
            }
            Tile {
                id: fridgeTile
                objectName: "scan-fridge"
                visible: entry.fridgeShown
                x: card.sideBySide && entry.labelShown ? tileArea.tileWidth + 12 : 0
                y: !card.sideBySide && entry.labelShown ? labelTile.implicitHeight + 10 : 0
                width: tileArea.tileWidth
                height: card.sideBySide ? tileArea.height : implicitHeight
                iconName: "kitchen"
                title: "Fridge or food"
                subtitle: "Get recipe ideas"
                onActivated: card.openFridge()
            }
        }
        Item { width: 1; height: TamselTheme.metrics.spacingXS }
        ScanLink {
            objectName: "scan-type"
            iconName: "keyboard"
            text: entry.typeLabel
            onClicked: card.openLabel(true)
        }
    }
}
