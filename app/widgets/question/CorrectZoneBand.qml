import QtQuick
import Tamsel

// The accepted zone around the answer, with the answer and the guess marked.
Column {
    id: band

    required property SliderQuestionState viewState
    readonly property real trackWidth: Math.max(0, width - 48)

    spacing: TamselTheme.metrics.spacingXSPlus

    Item {
        width: band.width
        height: zoneCaption.implicitHeight
        TamselText {
            id: zoneCaption
            x: 24
            text: "Accepted answer zone"
            role: TamselText.Caption
            color: TamselTheme.tms.textSecondary
        }
        TamselText {
            objectName: "zoneVerdict"
            anchors.right: parent.right
            anchors.rightMargin: TamselTheme.metrics.spacingXXL
            text: band.viewState.within ? "Within zone" : "Outside zone"
            role: TamselText.Caption
            font.bold: true
            color: band.viewState.within ? TamselTheme.tms.accent : TamselTheme.tms.amberInk
        }
    }
    Item {
        visible: !band.viewState.bandEmpty && band.trackWidth > 0
        x: 24
        width: band.trackWidth
        height: 18
        Rectangle {
            y: 6
            width: parent.width
            height: 6
            radius: TamselTheme.metrics.radiusTrack
            color: TamselTheme.tms.track
        }
        Rectangle {
            objectName: "zone"
            x: band.viewState.zoneStart * parent.width
            y: 6
            width: Math.min(parent.width, Math.max(2, (band.viewState.zoneEnd - band.viewState.zoneStart) * parent.width))
            height: 6
            color: TamselTheme.withAlpha(TamselTheme.tms.accent, 150)
        }
        Rectangle {
            x: band.viewState.targetFraction * parent.width - 1.5
            width: 3
            height: 18
            color: TamselTheme.tms.accent
        }
        Rectangle {
            x: band.viewState.userFraction * parent.width - 1.5
            width: 3
            height: 18
            color: TamselTheme.tms.amberInk
        }
    }
    Item {
        x: 24
        width: band.trackWidth
        height: targetLegend.implicitHeight
        Row {
            id: targetLegend
            spacing: TamselTheme.metrics.spacingXSPlus
            Rectangle { width: 8; height: 8; radius: height / 2; color: TamselTheme.tms.accent; anchors.verticalCenter: parent.verticalCenter }
            TamselText { text: "Target"; role: TamselText.Caption; color: TamselTheme.tms.accent }
        }
        Row {
            anchors.right: parent.right
            spacing: TamselTheme.metrics.spacingXSPlus
            Rectangle { width: 8; height: 8; radius: height / 2; color: TamselTheme.tms.amberInk; anchors.verticalCenter: parent.verticalCenter }
            TamselText { text: "You"; role: TamselText.Caption; color: TamselTheme.tms.amberInk }
        }
    }
}
