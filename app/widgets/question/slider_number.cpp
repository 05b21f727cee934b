#include "widgets/question/slider_number.h"

#include <cmath>

namespace {
// Decimal inputs such as 2.45 are stored a hair below the half; nudging by
// far less than the smallest step shown keeps them rounding as written.
constexpr double kNudge = 1e-9;
} // namespace

double roundToOneDecimal(double x)
{
    const double scaled = x * 10.0;
    const double rounded = std::round(scaled + (scaled >= 0 ? kNudge : -kNudge));
    return rounded / 10.0;
}

qint64 roundWhole(double x)
{
    return static_cast<qint64>(std::llround(x + (x >= 0 ? kNudge : -kNudge)));
}

QString formatSliderNumber(const QuestionNumber &value, const QString &unit)
{
    QString text;
    if (const auto *whole = std::get_if<qint64>(&value)) {
        text = QString::number(*whole);
    } else {
        double rounded = roundToOneDecimal(std::get<double>(value));
        if (rounded == 0)
            rounded = 0; // no "-0"
        text = QString::number(rounded, 'f', 1);
        if (text.endsWith(QLatin1String(".0")))
            text.chop(2);
    }
    if (!unit.isEmpty())
        text += QLatin1Char(' ') + unit;
    return text;
}
