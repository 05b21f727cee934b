import QtQuick
import Tamsel

// A row that leads somewhere: a leading icon, a title, an optional subtitle
// and at its end an optional value and icon (a chevron, "open_in_new").
// The whole row is one pressable surface; a screen reader reads the title as
// its name and the subtitle (with the note, when there is one) as its
// description. `note` is a line under the subtitle that says what stands in
// the way. `carded` sets it in the theme's card.
Pressable {
    id: row

    property string iconName
    // A drawn icon ("assets/icons/<name>.svg") in place of the glyph, for an
    // icon in the form the glyph font lacks.
    property string drawnIcon
    readonly property bool hasIcon: iconName !== "" || drawnIcon !== ""
    property color iconColor: TamselTheme.tms.text
    property real iconSize: TamselTheme.metrics.iconSize
    property string title
    property int titleRole: TamselText.Body
    property bool titleStrong: true
    property color titleColor: TamselTheme.tms.text
    property string subtitle
    property int subtitleRole: TamselText.Caption
    property string note
    property string value
    property string trailingIcon
    property real trailingIconSize: TamselTheme.metrics.iconSize
    property color trailingColor: TamselTheme.tms.textSecondary
    // The end stands right after the texts instead of at the row's end.
    property bool trailingInline: false
    property bool carded: false
    property color hoverColor: "transparent"
    property real horizontalPadding: carded ? TamselTheme.metrics.paddingCard : 0
    property real verticalPadding: carded ? TamselTheme.metrics.paddingCard : TamselTheme.metrics.spacingS
    // The space between the icon and the texts.
    property real spacing: TamselTheme.metrics.spacingL
    property real minimumContentHeight: TamselTheme.metrics.touchTarget
    property alias titleItem: titleText
    readonly property bool hasEnd: value !== "" || trailingIcon !== ""
    property alias subtitleItem: subtitleText
    property alias noteItem: noteText

    implicitWidth: content.implicitWidth + 2 * horizontalPadding
    implicitHeight: content.height + 2 * verticalPadding
    radius: carded ? TamselTheme.metrics.radiusCard : TamselTheme.metrics.radiusM
    color: hovered ? hoverColor : "transparent"
    Accessible.name: title
    Accessible.description: note === "" ? subtitle : subtitle === "" ? note : subtitle + " " + note

    TamselCard {
        visible: row.carded
        anchors.fill: parent
    }

    Item {
        id: content
        x: row.horizontalPadding
        y: row.verticalPadding
        width: row.width - 2 * row.horizontalPadding
        implicitWidth: leading.width + texts.natural + ending.width + 2 * row.spacing
        height: Math.max(texts.height, leading.height, ending.height, row.minimumContentHeight)

        Item {
            id: leading
            visible: row.hasIcon
            width: !row.hasIcon ? 0 : row.drawnIcon !== "" ? drawn.width : glyph.implicitWidth
            height: row.drawnIcon !== "" ? drawn.height : glyph.implicitHeight
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            Icon {
                id: glyph
                visible: row.drawnIcon === ""
                anchors.centerIn: parent
                name: row.drawnIcon === "" ? row.iconName : ""
                size: row.iconSize
                color: row.iconColor
            }
            DrawnIcon {
                id: drawn
                objectName: "rowIcon"
                visible: row.drawnIcon !== ""
                anchors.centerIn: parent
                name: row.drawnIcon
                size: row.iconSize
                color: row.iconColor
            }
        }
        Column {
            id: texts
            readonly property real room: content.width - x - (row.hasEnd ? ending.width + TamselTheme.metrics.spacingS : 0)
            readonly property real natural: Math.max(titleText.implicitWidth,
                                                     row.subtitle !== "" ? subtitleText.implicitWidth : 0,
                                                     row.note !== "" ? noteText.implicitWidth : 0)
            x: row.hasIcon ? leading.width + row.spacing : 0
            width: row.trailingInline ? Math.min(natural, room) : room
            anchors.verticalCenter: parent.verticalCenter
            TamselText {
                id: titleText
                width: parent.width
                role: row.titleRole
                strong: row.titleStrong
                color: row.titleColor
                text: row.title
                elide: Text.ElideRight
                Accessible.ignored: true
            }
            TamselText {
                id: subtitleText
                visible: row.subtitle !== ""
                width: parent.width
                role: row.subtitleRole
                wrapMode: Text.WordWrap
                color: TamselTheme.tms.textSecondary
                text: row.subtitle
                Accessible.ignored: true
            }
            TamselText {
                id: noteText
                visible: row.note !== ""
                width: parent.width
                topPadding: TamselTheme.metrics.spacingXS
                role: TamselText.Caption
                wrapMode: Text.WordWrap
                color: TamselTheme.tms.text
                text: row.note
                Accessible.ignored: true
            }
        }
        Row {
            id: ending
            visible: row.hasEnd
            x: row.trailingInline ? texts.x + texts.width + row.spacing : content.width - width
            anchors.verticalCenter: parent.verticalCenter
            spacing: TamselTheme.metrics.spacingXS
            TamselText {
                visible: row.value !== ""
                anchors.verticalCenter: parent.verticalCenter
                role: TamselText.Label
                color: row.trailingColor
                text: row.value
                Accessible.ignored: true
            }
            Icon {
                visible: row.trailingIcon !== ""
                anchors.verticalCenter: parent.verticalCenter
                name: row.trailingIcon
                size: row.trailingIconSize
                color: row.trailingColor
            }
        }
    }
}
