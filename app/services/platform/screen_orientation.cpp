/*
 * Chooses the orientations for a screen from its shortest logical side.
 */
#include "services/platform/screen_orientation.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <limits>

QList<ScreenOrientation> allowedOrientations(double shortestSide)
{
    // NaN fails every comparison, so it needs its own test; 599 gives portrait up only, 600 all
    // four.
    if (std::isnan(shortestSide) || shortestSide >= 600)
        return {ScreenOrientation::portraitUp, ScreenOrientation::landscapeLeft, ScreenOrientation::portraitDown,
                ScreenOrientation::landscapeRight};
    return {ScreenOrientation::portraitUp};
}

double primaryScreenShortestSide()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::numeric_limits<double>::quiet_NaN();
    // QScreen reports logical pixels already: physical size / device pixel ratio.
    const QSize size = screen->size();
    // Taking the smaller side gives the same answer however the screen is turned.
    return std::min(size.width(), size.height());
}

void requestOrientations(const QList<ScreenOrientation> &)
{
}
