import QtQuick
import Tamsel

// "Vegan spots near you": asks for the city the board's partner places
// are chosen by.
Pressable {
    id: prompt
    objectName: "communityCityPrompt"
    signal asked()
    implicitHeight: texts.implicitHeight + 2 * TamselTheme.metrics.spacingL
    radius: TamselTheme.metrics.radiusCard
    color: TamselTheme.tms.card
    border.width: 1
    border.color: TamselTheme.tms.cardBorder
    Accessible.name: "Vegan spots near you"
    Accessible.description: "Add your city"
    onActivated: prompt.asked()

    Row {
        id: row
        x: TamselTheme.metrics.spacingL
        width: parent.width - 2 * TamselTheme.metrics.spacingL
        anchors.verticalCenter: parent.verticalCenter
        spacing: TamselTheme.metrics.spacingM
        Icon {
            name: "storefront"
            color: TamselTheme.tms.accent
        }
        Column {
            id: texts
            width: parent.width - TamselTheme.metrics.iconSize - parent.spacing
            spacing: TamselTheme.metrics.spacingXS
            TamselText {
                width: parent.width
                strong: true
                text: "Vegan spots near you"
                Accessible.ignored: true
            }
            TamselText {
                width: parent.width
                wrapMode: Text.WordWrap
                color: TamselTheme.tms.textSecondary
                text: "Tell us your city and we will show places worth knowing about. Your city is sent with the request. We never ask for your device location."
                Accessible.ignored: true
            }
            Row {
                spacing: TamselTheme.metrics.spacingXS
                TamselText {
                    strong: true
                    color: TamselTheme.inkFor(TamselTheme.tms.accent, prompt.color)
                    text: "Add your city"
                    Accessible.ignored: true
                }
                Icon {
                    name: "arrow_forward"
                    size: 18
                    color: TamselTheme.inkFor(TamselTheme.tms.accent, prompt.color)
                }
            }
        }
    }
}
