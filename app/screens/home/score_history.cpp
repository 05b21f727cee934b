/*
 * Turns score records into display rows: `rows` takes the leading records and builds each row's
 * texts from the label, age and percentage helpers. The helpers keep no state, and the current
 * time is passed in, so the same input gives the same rows.
 */
#include "screens/home/score_history.h"

#include <cmath>

namespace ScoreHistory {

QString categoryLabel(const QString &key)
{
    if (key == QStringLiteral("all"))
        return QStringLiteral("All");
    if (key == QStringLiteral("latest_discoveries"))
        return QStringLiteral("Latest discoveries");
    if (key == QStringLiteral("starter_reasons"))
        return QStringLiteral("Reasons to Be Vegan");
    if (key == QStringLiteral("starter_nutrition"))
        return QStringLiteral("Nutritional Basics");
    if (key.isEmpty())
        return key;
    // Any other key only gets a capital first letter: "history" becomes "History".
    return key.left(1).toUpper() + key.mid(1);
}

QString timeAgo(const QDateTime &playedAt, const QDateTime &now)
{
    // Each division drops the remainder: 90000 seconds are 1500 minutes, 25 hours, and so "1d
    // ago". A `playedAt` later than `now` gives negative seconds and reads "just now".
    const qint64 seconds = playedAt.secsTo(now);
    if (seconds < 60)
        return QStringLiteral("just now");
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return QStringLiteral("%1m ago").arg(minutes);
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return QStringLiteral("%1h ago").arg(hours);
    const qint64 days = hours / 24;
    if (days < 7)
        return QStringLiteral("%1d ago").arg(days);
    // From seven days on the row shows month/day, without the year.
    return QStringLiteral("%1/%2").arg(playedAt.date().month()).arg(playedAt.date().day());
}

double percentage(const ScoreRecord &record)
{
    if (record.total == 0)
        return 0;
    return double(record.score) / double(record.total) * 100.0;
}

int roundedPercentage(const ScoreRecord &record)
{
    return int(std::round(percentage(record)));
}

QList<ScoreRow> rows(const QList<ScoreRecord> &records, const QDateTime &now)
{
    QList<ScoreRow> out;
    for (qsizetype i = 0; i < records.size() && i < kMaxRows; ++i) {
        const ScoreRecord &record = records.at(i);
        // The text is rounded but `high` is not: 16 of 23 is 69.57, shown as "70%" with `high`
        // false.
        out.append(ScoreRow{
            .percentText = QStringLiteral("%1%").arg(roundedPercentage(record)),
            .high = percentage(record) >= 70.0,
            .title = QStringLiteral("%1: %2/%3").arg(categoryLabel(record.category)).arg(record.score).arg(record.total),
            .timeAgo = timeAgo(record.playedAt, now),
        });
    }
    return out;
}

} // namespace ScoreHistory
