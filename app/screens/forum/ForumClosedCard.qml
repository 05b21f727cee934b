import QtQuick
import Tamsel

// What the forum home shows while the forum is not open.
TamselCard {
    objectName: "forum_closed_card"
    Row {
        width: parent.width
        spacing: TamselTheme.metrics.spacingL
        Icon {
            id: forumIcon
            name: "forum"
            size: 32
        }
        Column {
            width: parent.width - forumIcon.width - parent.spacing
            spacing: TamselTheme.metrics.spacingXS
            TamselText {
                width: parent.width
                role: TamselText.Subtitle
                wrapMode: Text.WordWrap
                text: "The community forum opens soon."
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            TamselText {
                width: parent.width
                wrapMode: Text.WordWrap
                text: "Ask questions, swap ideas, and share discoveries."
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
