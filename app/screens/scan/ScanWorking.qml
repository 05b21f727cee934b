import QtQuick
import Tamsel

// A read in progress: the spinner, what is happening, and Cancel.
Column {
    id: working
    property string text
    signal cancel()
    width: parent ? parent.width : 0
    spacing: TamselTheme.metrics.spacingL
    topPadding: TamselTheme.metrics.spacingXXL

    TamselBusyIndicator {
        objectName: "scanSpinner"
        anchors.horizontalCenter: parent.horizontalCenter
        running: working.visible
        Accessible.ignored: true
    }
    TamselText {
        objectName: "scanWorkingText"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        role: TamselText.Subtitle
        text: working.text
    }
    ScanAlert { text: working.visible ? working.text : "" }
    TamselButton {
        objectName: "scanCancel"
        anchors.horizontalCenter: parent.horizontalCenter
        variant: TamselButton.Text
        text: "Cancel"
        onClicked: working.cancel()
    }
}
