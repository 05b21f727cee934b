#include "fact_catalog.h"

#include <array>
#include <utility>

namespace {
constexpr std::array<std::pair<FactReviewState, const char *>, 3> kStateNames { {
    { FactReviewState::draft, "draft" },
    { FactReviewState::reviewed, "reviewed" },
    { FactReviewState::withdrawn, "withdrawn" },
} };
} // namespace

QString factReviewStateName(FactReviewState state)
{
    for (const auto &[value, name] : kStateNames) {
        if (value == state)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<FactReviewState> factReviewStateFromName(const QString &name)
{
    for (const auto &[value, wire] : kStateNames) {
        if (name == QLatin1String(wire))
            return value;
    }
    return std::nullopt;
}
