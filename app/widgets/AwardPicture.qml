import QtQuick
import Qt.labs.lottieqt
import Tamsel

// An award's artwork in a square: its animation while animations are on,
// else its still picture, else a generic icon for an award without art.
// Decoration only: the row or pill around it names the award.
Item {
    id: award
    // Asset keys ("assets/award_badges/…"); empty for none.
    property string art
    property string animation
    property string fallbackIcon: "workspace_premium"
    property color fallbackColor: TamselTheme.tms.accent
    // Opaque: every drawn pixel of the still picture takes this colour.
    property color tint: TamselTheme.withAlpha(TamselTheme.tms.text, 0)
    property int loops: 1

    readonly property string animationSource: animation.length > 0 ? String(TamselTheme.assetUrl(animation)) : ""
    // The player has played its loops. Once done it draws nothing when it is
    // painted again (its frame count has run past the last frame, and a theme
    // change or a new scene graph repaints it): a played animation rests on
    // the still picture, the same artwork at rest.
    property bool played: false
    onAnimationSourceChanged: played = false
    // "animation", "still" or "icon": what is drawn.
    readonly property string shows: animationSource.length > 0 && TamselTheme.animationsEnabled
                                    && !(played && still.ready)
                                    ? "animation" : still.ready ? "still" : "icon"

    implicitWidth: 48
    implicitHeight: 48
    Accessible.ignored: true

    // Loaded whatever shows: whether the picture reads decides the fallback.
    TintedSvg {
        id: still
        objectName: "awardStill"
        anchors.fill: parent
        visible: award.shows === "still"
        source: award.art.length > 0 ? TamselTheme.assetUrl(award.art) : ""
        color: award.tint
    }
    Item {
        anchors.fill: parent
        visible: award.shows === "animation"
        LottieAnimation {
            id: player
            objectName: "awardAnimation"
            // The compositions are drawn on a 144 canvas and shrunk to fit;
            // the player never scales them itself.
            width: 144
            height: 144
            scale: Math.min(award.width, award.height) / 144
            transformOrigin: Item.TopLeft
            quality: LottieAnimation.HighQuality
            // Nothing is read or played while the animation does not show.
            source: award.shows === "animation" ? award.animationSource : ""
            // The clock below steps the frames. The player's own clock can
            // stop for good when awards share its render thread: a frame that
            // thread draws before the player rewinds to the start is drawn
            // again, and the one the player waits for never is.
            autoPlay: false
            onStatusChanged: {
                shownFrame = -1
                if (status === LottieAnimation.Ready)
                    clock.restart()
                else
                    clock.stop()
            }

            // Where the clock stands, and the frame last asked of the player.
            property real frame: 0
            property int shownFrame: -1
            onFrameChanged: {
                const next = Math.round(frame)
                if (status !== LottieAnimation.Ready || next === shownFrame)
                    return
                shownFrame = next
                // Moving to a frame also drops the frames behind it that the
                // render thread holds, so it always draws ahead.
                gotoAndStop(next)
            }
        }
        // The composition's own length at its own rate, sped up or slowed
        // down with the theme's time as every other animation. A slow
        // machine skips frames rather than stretching the animation.
        NumberAnimation {
            id: clock
            target: player
            property: "frame"
            from: player.startFrame
            to: player.endFrame
            duration: Math.max(0, (player.endFrame - player.startFrame) * 1000 / Math.max(1, player.frameRate)
                                  * TamselTheme.durationScale)
            loops: award.loops < 0 ? Animation.Infinite : Math.max(1, award.loops)
            onFinished: award.played = true
        }
    }
    Icon {
        objectName: "awardIcon"
        anchors.fill: parent
        visible: award.shows === "icon"
        name: award.fallbackIcon
        size: Math.min(width, height) * 0.85
        color: award.fallbackColor
    }
}
