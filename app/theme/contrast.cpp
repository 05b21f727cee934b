/*
 * Measures how well two colours read against each other and nudges one of them until they do.
 * Channels are linearised and weighted into a luminance, two luminances give a ratio, and inkFor
 * and fillFor repeat small blends until that ratio is high enough or their steps run out.
 */
#include "theme/contrast.h"

#include <algorithm>
#include <cmath>

namespace {

double linearChannel(int value)
{
    const double c = value / 255.0;
    // Channel 10 (0.0392) still takes the linear branch; 11 (0.0431) takes the power curve.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

int lerpChannel(int a, int b, double t)
{
    // Truncation toward zero, as integer colour channels do.
    const auto value = static_cast<int>(a + (b - a) * t);
    // The clamp matters when t lies outside 0..1: 200 toward 255 at t = 2 gives 310, held to 255.
    return std::clamp(value, 0, 255);
}

// Moves `from` toward `target` until it reads against `against`.
QColor stepToward(const QColor &from, const QColor &target, int maxSteps, const QColor &against)
{
    QColor moving = from;
    for (int i = 0; i < maxSteps; ++i) {
        // Tested before each step, so a readable colour comes back unchanged, which callers can
        // detect by comparison. The colour after the last step is returned untested and may still
        // fall short.
        if (contrastRatio(moving, against) >= kReadableContrast)
            break;
        // Truncation stalls a rising channel at 239, since 6 % of the remaining 16 is below one
        // unit; falling channels do reach 0.
        moving = lerpColor(moving, target, 0.06);
    }
    return moving;
}

} // namespace

double relativeLuminance(const QColor &color)
{
    const QColor c = color.toRgb();
    return 0.2126 * linearChannel(c.red()) + 0.7152 * linearChannel(c.green()) + 0.0722 * linearChannel(c.blue());
}

QColor lerpColor(const QColor &a, const QColor &b, double t)
{
    const QColor x = a.toRgb();
    const QColor y = b.toRgb();
    return QColor(lerpChannel(x.red(), y.red(), t), lerpChannel(x.green(), y.green(), t),
                  lerpChannel(x.blue(), y.blue(), t), lerpChannel(x.alpha(), y.alpha(), t));
}

QColor compositeOver(const QColor &fill, const QColor &under)
{
    const QColor f = fill.toRgb();
    const QColor u = under.toRgb();
    const double a = f.alphaF();
    // Rounds, unlike lerpChannel, and the result is opaque.
    const auto mix = [a](int x, int y) { return int(std::lround(x * a + y * (1 - a))); };
    return QColor(mix(f.red(), u.red()), mix(f.green(), u.green()), mix(f.blue(), u.blue()));
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor &background, const QColor &first, const QColor &second)
{
    return contrastRatio(first, background) >= contrastRatio(second, background) ? first : second;
}

QColor inkFor(const QColor &ink, const QColor &background)
{
    // Luminance is linear, so mid grey 128 (about 0.22) counts as dark and sends the ink toward
    // white.
    const QColor target = relativeLuminance(background) > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
    return stepToward(ink, target, 16, background);
}

QColor fillFor(const QColor &ink, const QColor &fill)
{
    const QColor target = relativeLuminance(ink) > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
    return stepToward(fill, target, 8, ink);
}
