#pragma once

#include <QColor>

// WCAG 2.x relative luminance; opacity is ignored.
double relativeLuminance(const QColor &color);

// Each of the four 8-bit channels interpolated separately and truncated, so
// repeated small steps move in whole channel units.
QColor lerpColor(const QColor &a, const QColor &b, double t);

// A fill seen over an opaque colour: what a contrast check compares ink with.
QColor compositeOver(const QColor &fill, const QColor &under);

// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
double contrastRatio(const QColor &a, const QColor &b);

// The candidate that reads better on the background; a tie goes to the first.
QColor readableOn(const QColor &background, const QColor &first, const QColor &second);

inline constexpr double kReadableContrast = 4.5;

// Moves the ink toward black (light backgrounds) or white (dark ones) in 6 %
// steps, at most 16, until it reaches the readable contrast on the background.
QColor inkFor(const QColor &ink, const QColor &background);

// Moves the fill away from the ink in 6 % steps, at most 8, until the ink
// reads on it.
QColor fillFor(const QColor &ink, const QColor &fill);
