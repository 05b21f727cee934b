#pragma once

#include <algorithm>

inline constexpr double kWideLayoutWidth = 600;

// Text grows by 1.3 on wide windows, on top of the platform's own scale,
// and never leaves 0.8..2.5.
inline double textScaleFor(double platformScale, double windowWidth)
{
    const double scale = platformScale * (windowWidth > kWideLayoutWidth ? 1.3 : 1.0);
    return std::clamp(scale, 0.8, 2.5);
}

// A part of a page that undoes the wide-window enlargement: the scale around
// it divided by `divisor`, kept within the same range.
inline double scopedTextScale(double ambient, double divisor)
{
    return std::clamp(ambient / divisor, 0.8, 2.5);
}
