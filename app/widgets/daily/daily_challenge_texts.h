#pragma once

#include <QString>

#include <optional>

// What the daily challenge card writes about its day.
struct DailyChallengeTexts {
    // The completed card's line for a daily streak.
    static QString completedLine(qint64 streak);
    // The community result's headline for a count (none: unknown), a result
    // and a seed; the same seed and result always pick the same line.
    static QString communityLine(std::optional<qint64> count, bool correct, qint64 seed);
    // `dataSource` when it is an http(s) URL with a host, else "".
    static QString sourceUrl(const QString &dataSource);
};
