import QtQuick
import Tamsel

// A centred text button with a small icon, at least 48 by 48.
TamselButton {
    id: link
    property bool actionable: true
    variant: TamselButton.Text
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    implicitHeight: Math.max(48, implicitContentHeight + topPadding + bottomPadding)
    implicitWidth: Math.max(48, implicitContentWidth + leftPadding + rightPadding)
    enabled: link.actionable
    Accessible.description: link.actionable ? "" : "Not available yet"
}
