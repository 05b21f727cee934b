import QtQuick
import Tamsel

// "Read the fact and its sources" when the current learning release holds
// exactly one reviewed fact for the question; no space at all otherwise.
Item {
    id: factLink
    property questionRef question
    // Tapped: `tapped` first, then the fact's page is asked for.
    signal tapped()
    signal openFact(string factId, real revision, string releaseVersion)

    implicitHeight: linkState.available ? button.implicitHeight : 0
    height: implicitHeight
    visible: linkState.available

    QuestionFactLinkState {
        id: linkState
        objectName: "questionFactLinkState"
        question: factLink.question
        onOpenRequested: (factId, revision, releaseVersion) => factLink.openFact(factId, revision, releaseVersion)
    }

    Pressable {
        id: button
        objectName: "questionFactLinkButton"
        implicitWidth: content.implicitWidth + 2 * TamselTheme.metrics.spacingS
        implicitHeight: Math.max(TamselTheme.metrics.touchTarget, content.implicitHeight)
        width: Math.min(factLink.width, implicitWidth)
        height: implicitHeight
        radius: TamselTheme.metrics.radiusS
        color: button.down ? TamselTheme.tms.track : button.hovered
                             ? TamselTheme.withAlpha(TamselTheme.tms.track, 160) : "transparent"
        Accessible.role: Accessible.Link
        Accessible.name: "Read the fact and its sources"
        onActivated: {
            factLink.tapped()
            linkState.open()
        }
        Row {
            id: content
            x: TamselTheme.metrics.spacingS
            anchors.verticalCenter: parent.verticalCenter
            spacing: TamselTheme.metrics.spacingS
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "menu_book"
                color: TamselTheme.tms.accent
            }
            TamselText {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, factLink.width - 2 * TamselTheme.metrics.spacingS
                                - TamselTheme.metrics.iconSize - content.spacing)
                role: TamselText.Label
                wrapMode: Text.WordWrap
                color: TamselTheme.tms.accent
                text: "Read the fact and its sources"
                Accessible.ignored: true
            }
        }
    }
}
