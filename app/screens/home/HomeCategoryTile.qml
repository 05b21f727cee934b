import QtQuick
import Tamsel

// A category of the home state's lists; it fades and slides in, one
// after another by its index.
CategoryTile {
    id: categoryTile
    required property string key
    required property string icon
    required property int index
    required label
    objectName: "home_category_" + key
    iconName: categoryTile.icon
    opacity: 0
    transform: Translate { id: slide; y: categoryTile.height * 0.04 }
    Component.onCompleted: appear.start()
    SequentialAnimation {
        id: appear
        PauseAnimation { duration: TamselTheme.animationsEnabled ? categoryTile.index * 50 * TamselTheme.durationScale : 0 }
        ParallelAnimation {
            NumberAnimation { target: categoryTile; property: "opacity"; to: 1
                duration: TamselTheme.animationsEnabled ? 280 * TamselTheme.durationScale : 0; easing.type: Easing.OutCubic }
            NumberAnimation { target: slide; property: "y"; to: 0
                duration: TamselTheme.animationsEnabled ? 320 * TamselTheme.durationScale : 0; easing.type: Easing.OutCubic }
        }
    }
}
