#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;

// The window's rectangle in physical pixels: each of x, y, width and height
// multiplied by dpi / 96 and truncated towards zero.
QRect ScaleForDpi(QPoint origin, QSize size, int dpi);

// The screen nearest to a point of the virtual desktop, or none.
QScreen *ScreenNearest(QPoint point);

// A screen's DPI in the sense of its scale: 96 at 100 %.
int MonitorDpi(const QScreen *screen);

// A physical rectangle in Qt's device-independent units for `screen`.
QRect ToDeviceIndependent(const QRect &physical, const QScreen *screen);
