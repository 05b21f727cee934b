#include "widgets/brand_launch_curves.h"

#include <QEasingCurve>
#include <QPointF>

#include <algorithm>

namespace {
double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

const QEasingCurve &easeInOutCubic()
{
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.645, 0.045), QPointF(0.355, 1.0), QPointF(1.0, 1.0));
        return c;
    }();
    return curve;
}
} // namespace

namespace BrandLaunchCurves {

double fillProgress(double t)
{
    const double x = clamp01(t / 0.78);
    if (x <= 0.0)
        return 0.0;
    if (x >= 1.0)
        return 1.0;
    return easeInOutCubic().valueForProgress(x);
}

double imageOpacity(double t)
{
    return clamp01((t - 0.4) / 0.35);
}

double overlayOpacity(double t)
{
    return 1.0 - clamp01((t - 0.82) / 0.18);
}

} // namespace BrandLaunchCurves
