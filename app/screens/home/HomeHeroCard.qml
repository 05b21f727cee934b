import QtQuick
import Tamsel

// The player's title, streak and progress to the next title, and what the
// synced bundle brought this week; a tap opens the statistics tab. A blank
// 124 high until the statistics are loaded.
Pressable {
    id: hero
    property homeHero info
    signal tapped()
    readonly property bool loaded: info.loaded
    readonly property bool wide: (Window.window ? Window.window.width : width) > 600
    readonly property int streak: loaded ? info.streak : 0
    // A streak of a month and more gets the largest flame and label.
    readonly property bool monthStreak: streak >= 30
    readonly property real inset: wide ? TamselTheme.metrics.spacingXL : TamselTheme.metrics.spacingL

    implicitHeight: loaded && face.item ? (face.item as Item).implicitHeight : 124
    radius: TamselTheme.metrics.radiusCard
    // A blank until loaded: nothing to press or read yet.
    interactive: loaded
    onActivated: hero.tapped()
    // The card reads as one: its texts are in the name and description, not
    // read again one by one.
    Accessible.name: loaded ? info.title + ", " + info.streakLabel : ""
    Accessible.description: {
        if (!loaded)
            return ""
        const parts = [info.nextText]
        if (info.countText.length > 0)
            parts.push(info.countText)
        if (info.freezes > 0)
            parts.push(info.freezes + (info.freezes === 1 ? " streak freeze" : " streak freezes"))
        if (card.recentText.length > 0)
            parts.push(card.recentText)
        return parts.join(", ")
    }

    // Asking for this week's count reads the synced bundle: after the first frame.
    HomeHeroCardState { id: card }
    AfterFirstFrame {
        gate: card.firstFrame
        onReady: card.start()
    }
    Component.onCompleted: hero.makeFace()
    onLoadedChanged: hero.makeFace()

    // The face is made when the statistics first arrive, and kept; loaded by
    // address, so that its artwork and animation player are not read with
    // the card.
    function makeFace() {
        if (hero.loaded && face.status === Loader.Null)
            face.setSource(Qt.resolvedUrl("HomeHeroFace.qml"), { hero: hero, card: card })
    }
    Loader {
        id: face
        visible: hero.loaded
        width: hero.width
        height: hero.height
    }
}
