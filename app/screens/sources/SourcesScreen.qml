pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// "Sources": every verified source the questions cite, grouped by the
// strength of the source, each with its publication line and, when it has
// one, a link that opens in the system's browser.
Rectangle {
    id: page
    objectName: "sourcesScreen"
    readonly property bool onStack: page.StackView.index > 0
    color: TamselTheme.tms.background
    Accessible.role: Accessible.Pane
    Accessible.name: "Sources"

    SourcesScreenState {
        id: sourcesState
        objectName: "sourcesState"
    }
    Component.onCompleted: sourcesState.load()

    TamselAppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Sources"
        showBack: page.onStack
        onBackClicked: page.StackView.view.pop()
    }

    CircularProgress {
        objectName: "sourcesLoading"
        visible: !sourcesState.loaded
        anchors.centerIn: parent
        anchors.verticalCenterOffset: bar.height / 2
        width: TamselTheme.metrics.touchTarget
        height: width
        Accessible.name: "Loading sources"
        Accessible.ignored: !visible
    }

    ScrollPage {
        id: list
        objectName: "sourcesList"
        visible: sourcesState.loaded
        takesFocus: true
        Accessible.name: "Sources"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: column.implicitHeight + column.y + TamselTheme.metrics.spacingXXXL

        Column {
            id: column
            readonly property real maxWidth: 720
            width: Math.min(list.width - 2 * TamselTheme.metrics.spacingXL, maxWidth)
            x: (list.width - width) / 2
            y: TamselTheme.metrics.spacingL

            TamselText {
                objectName: "sourcesIntroduction"
                width: parent.width
                wrapMode: Text.WordWrap
                lineHeight: 1.5
                color: TamselTheme.tms.textSecondary
                text: sourcesState.introduction
            }
            Item { width: 1; height: TamselTheme.metrics.spacingXXL }

            Repeater {
                model: sourcesState.rows
                delegate: Item {
                    id: row
                    required property int index
                    required property bool header
                    required property string strength
                    required property string entryId
                    required property string title
                    required property int count
                    required property string subtitle
                    required property string link
                    width: column.width
                    // A header stands after the previous group's gap of 24
                    // and before its tiles' gap of 8.
                    height: header ? headerRow.height + TamselTheme.metrics.spacingS
                                     + (index > 0 ? TamselTheme.metrics.spacingXXL : 0)
                                   : tile.height

                    Row {
                        id: headerRow
                        objectName: "sourcesHeader_" + row.strength
                        visible: row.header
                        y: row.index > 0 ? TamselTheme.metrics.spacingXXL : 0
                        spacing: TamselTheme.metrics.spacingS
                        // Each row is a header or a tile: the other half is not there for a reader.
                        Accessible.ignored: !row.header
                        Accessible.role: Accessible.Heading
                        Accessible.name: row.title + ", " + row.count + (row.count === 1 ? " entry" : " entries")
                        TamselText {
                            anchors.verticalCenter: parent.verticalCenter
                            role: TamselText.Subtitle
                            strong: true
                            text: row.title
                            Accessible.ignored: true
                        }
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: countText.implicitWidth + 2 * TamselTheme.metrics.spacingS
                            height: countText.implicitHeight + 2 * TamselTheme.metrics.spacingXXS
                            radius: height / 2
                            color: TamselTheme.tms.track
                            TamselText {
                                id: countText
                                objectName: "sourcesCount_" + row.strength
                                anchors.centerIn: parent
                                role: TamselText.Caption
                                strong: true
                                color: TamselTheme.tms.textSecondary
                                text: String(row.count)
                                Accessible.ignored: true
                            }
                        }
                    }

                    Pressable {
                        id: tile
                        objectName: "sourcesTile_" + row.entryId
                        visible: !row.header
                        width: parent.width
                        height: row.header ? 0 : texts.implicitHeight + 2 * TamselTheme.metrics.spacingSPlus
                        radius: TamselTheme.metrics.radiusS
                        interactive: row.link !== ""
                        Accessible.ignored: row.header
                        color: tile.down ? TamselTheme.tms.track : tile.hovered && tile.interactive
                                           ? TamselTheme.withAlpha(TamselTheme.tms.track, 160) : "transparent"
                        Accessible.role: tile.interactive ? Accessible.Link : Accessible.StaticText
                        Accessible.name: row.title
                        Accessible.description: (row.subtitle !== "" ? row.subtitle + ". " : "")
                                                + (tile.interactive ? "Opens in your browser" : "No link")
                        onActivated: sourcesState.open(row.index)

                        Column {
                            id: texts
                            x: TamselTheme.metrics.spacingXS
                            y: TamselTheme.metrics.spacingSPlus
                            width: parent.width - 2 * TamselTheme.metrics.spacingXS
                                   - (linkIcon.visible ? linkIcon.width + TamselTheme.metrics.spacingS : 0)
                            spacing: TamselTheme.metrics.spacingXXS
                            TamselText {
                                objectName: "sourcesTitle_" + row.entryId
                                width: parent.width
                                role: TamselText.Label
                                wrapMode: Text.WordWrap
                                text: row.title
                                Accessible.ignored: true
                            }
                            TamselText {
                                objectName: "sourcesSubtitle_" + row.entryId
                                visible: row.subtitle !== ""
                                width: parent.width
                                role: TamselText.Caption
                                wrapMode: Text.WordWrap
                                color: TamselTheme.tms.textSecondary
                                text: row.subtitle
                                Accessible.ignored: true
                            }
                        }
                        Icon {
                            id: linkIcon
                            objectName: "sourcesLinkIcon_" + row.entryId
                            visible: tile.interactive
                            anchors.right: parent.right
                            anchors.rightMargin: TamselTheme.metrics.spacingXS
                            y: texts.y
                            name: "open_in_new"
                            size: TamselTheme.metrics.spacingL
                            color: TamselTheme.tms.accent
                        }
                    }
                }
            }
        }
    }
}
