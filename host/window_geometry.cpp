#include "window_geometry.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <cstdint>
#include <limits>

QRect ScaleForDpi(QPoint origin, QSize size, int dpi)
{
    const double scale = dpi / 96.0;
    const auto scaled = [scale](int value) { return static_cast<std::int32_t>(std::trunc(value * scale)); };
    return QRect(scaled(origin.x()), scaled(origin.y()), scaled(size.width()), scaled(size.height()));
}

QScreen *ScreenNearest(QPoint point)
{
    QScreen *nearest = nullptr;
    qint64 best = std::numeric_limits<qint64>::max();
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect area = screen->geometry();
        const qint64 dx = point.x() < area.left() ? area.left() - point.x()
                        : point.x() > area.right() ? point.x() - area.right() : 0;
        const qint64 dy = point.y() < area.top() ? area.top() - point.y()
                        : point.y() > area.bottom() ? point.y() - area.bottom() : 0;
        const qint64 distance = dx * dx + dy * dy;
        if (distance < best) {
            best = distance;
            nearest = screen;
        }
    }
    return nearest;
}

int MonitorDpi(const QScreen *screen)
{
    if (!screen)
        return 96;
    return static_cast<int>(std::lround(screen->devicePixelRatio() * 96.0));
}

QRect ToDeviceIndependent(const QRect &physical, const QScreen *screen)
{
    const double ratio = screen ? screen->devicePixelRatio() : 1.0;
    if (ratio <= 0.0 || ratio == 1.0)
        return physical;
    const auto unscale = [ratio](int value) { return static_cast<int>(std::lround(value / ratio)); };
    return QRect(unscale(physical.x()), unscale(physical.y()), unscale(physical.width()), unscale(physical.height()));
}
