import QtQuick
import Tamsel

// A big icon in a tinted circle, a headline and the primary action.
Column {
    id: hero
    property string iconName
    property string headline
    property string buttonLabel
    property bool actionable: true
    signal activated()
    width: parent ? parent.width : 0
    spacing: TamselTheme.metrics.spacingXL

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 132
        height: 132
        radius: width / 2
        color: TamselTheme.withAlpha(TamselTheme.tms.slot(5), 40)
        Icon {
            anchors.centerIn: parent
            name: hero.iconName
            size: 64
            color: TamselTheme.tms.slot(7)
        }
    }
    TamselText {
        objectName: "scanHeroHeadline"
        width: parent.width
        role: TamselText.Headline
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: hero.headline
        Accessible.role: Accessible.Heading
    }
    ScanPrimaryButton {
        objectName: "scanHeroButton"
        iconName: "photo_camera"
        text: hero.buttonLabel
        actionable: hero.actionable
        onClicked: hero.activated()
    }
}
