import QtQuick
import Tamsel

// The byline of a post or discussion: the avatar's icon, the name, the
// tagline and the avatar's label. Referral markers: a profile here carries
// none, so there is nothing more to show.
Row {
    id: byline
    property forumAuthorValue author
    spacing: TamselTheme.metrics.spacingS

    Icon {
        id: avatar
        name: byline.author.icon
        color: TamselTheme.tms.textSecondary
        Accessible.ignored: false
        Accessible.role: Accessible.Graphic
        Accessible.name: byline.author.iconLabel
    }
    Column {
        width: byline.width - avatar.width - byline.spacing
        TamselText {
            width: parent.width
            role: TamselText.Label
            wrapMode: Text.WordWrap
            text: byline.author.name
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        TamselText {
            width: parent.width
            visible: text !== ""
            role: TamselText.Caption
            wrapMode: Text.WordWrap
            color: TamselTheme.tms.textSecondary
            text: byline.author.tagline
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        TamselText {
            width: parent.width
            visible: text !== ""
            role: TamselText.Caption
            color: TamselTheme.tms.textSecondary
            text: byline.author.avatarLine
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
