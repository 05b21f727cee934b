#pragma once

#include <QList>

enum class ScreenOrientation { portraitUp, landscapeLeft, portraitDown, landscapeRight };

// The orientations allowed for a first view whose shortest side measures
// `shortestSide` logical pixels: all four from 600 (or when it cannot be
// measured, NaN), portrait up only below.
QList<ScreenOrientation> allowedOrientations(double shortestSide);

// The shortest side of the primary screen in logical pixels, or NaN.
double primaryScreenShortestSide();

// Asks the platform for these orientations. A desktop window turns freely
// with its screen, so there is nothing to ask.
void requestOrientations(const QList<ScreenOrientation> &orientations);
