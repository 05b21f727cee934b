import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// A push button in one of four variants: Filled (the default), Elevated,
// Outlined or Text.
Button {
    id: control

    enum Variant { Filled, Elevated, Outlined, Text }

    property int variant: TamselButton.Filled
    property string iconName: ""
    readonly property bool solid: variant === TamselButton.Filled || variant === TamselButton.Elevated
    // A disabled button often says what to do first ("Move the slider
    // first"): it turns quiet, not faint, and its words stay readable.
    readonly property color foreground: !enabled ? TamselTheme.tms.textSecondary
                                      : solid ? TamselTheme.tms.buttonText : TamselTheme.tms.buttonInk
    // The caption's colour and weight where a choice stands out among equals.
    property color labelColor: foreground
    property bool strong: false
    // Its action is under way: a spinner stands where the icon was.
    property bool busy: false

    leftPadding: variant === TamselButton.Elevated ? TamselTheme.metrics.paddingElevatedButtonX
               : variant === TamselButton.Text ? TamselTheme.metrics.paddingTextButtonX
                                               : TamselTheme.metrics.paddingButtonX
    rightPadding: leftPadding
    topPadding: variant === TamselButton.Elevated ? TamselTheme.metrics.paddingElevatedButtonY
                                                  : TamselTheme.metrics.paddingButtonY
    bottomPadding: topPadding
    focusPolicy: Qt.StrongFocus

    // What a click does; Enter and Return press as Space does, and so does
    // the screen reader's press action.
    function activate() {
        if (!control.enabled)
            return
        if (control.checkable)
            control.toggle()
        control.clicked()
    }
    Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) control.activate() }
    Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) control.activate() }
    // The screen reader's press, found by name: a handler on Accessible
    // would list "Press" a second time.
    function accessiblePressAction() { control.activate() }

    // The caption is centred in whatever width the button is given.
    contentItem: Item {
        implicitWidth: children[0].implicitWidth
        implicitHeight: children[0].implicitHeight
        Row {
            anchors.centerIn: parent
            spacing: TamselTheme.metrics.spacingS
            Icon {
                visible: control.iconName !== "" && !control.busy
                name: control.iconName
                size: 18 * TextScale.scale
                color: control.enabled ? control.labelColor : control.foreground
                anchors.verticalCenter: parent.verticalCenter
            }
            // Made only while busy: most buttons never are.
            Loader {
                active: control.busy
                visible: active
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: TamselBusyIndicator {
                    objectName: "buttonBusy"
                    running: true
                    width: 18 * TamselTheme.textScale
                    height: width
                    padding: 0
                    Accessible.ignored: true
                }
            }
            TamselText {
                role: TamselText.Label
                strong: control.strong
                text: control.text
                color: control.enabled ? control.labelColor : control.foreground
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    background: Item {
        implicitHeight: TamselTheme.metrics.buttonHeight
        implicitWidth: TamselTheme.metrics.buttonMinWidth
        // Elevation: a soft offset shade under the raised variant.
        Rectangle {
            visible: control.variant === TamselButton.Elevated && !TamselTheme.dark
            anchors.fill: parent
            anchors.topMargin: TamselTheme.metrics.shadowOffsetS
            anchors.bottomMargin: -TamselTheme.metrics.shadowOffsetS
            radius: TamselTheme.metrics.radiusL
            color: TamselTheme.withAlpha(TamselTheme.tms.shadow, 40)
        }
        Rectangle {
            anchors.fill: parent
            radius: TamselTheme.metrics.radiusL
            color: !control.enabled ? (control.solid ? TamselTheme.tms.track : "transparent")
                 : control.solid ? (control.down ? Qt.darker(TamselTheme.tms.buttonFill, 1.12)
                                                 : control.hovered ? Qt.lighter(TamselTheme.tms.buttonFill, 1.08)
                                                                   : TamselTheme.tms.buttonFill)
                                 : control.down || control.hovered ? TamselTheme.withAlpha(control.foreground, 24)
                                                                   : "transparent"
            border.width: control.variant === TamselButton.Outlined ? 1 : 0
            border.color: control.enabled ? TamselTheme.tms.buttonOutline
                                          : TamselTheme.withAlpha(TamselTheme.tms.textSecondary, 120)
        }
        // Outside the button with a gap of the page between: it reads
        // against the page and never lies on the fill.
        FocusRing {
            visible: control.visualFocus
            innerRadius: TamselTheme.metrics.radiusL
        }
    }
}
