/*
 * Checks how score records turn into display rows: the percentage and its colour flag, the cap of
 * ten rows, the category labels and the relative times. The current time is passed in as a fixed
 * value, so the results do not depend on the machine's clock.
 */
#include "screens/home/score_history.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

// Score and total have the same type, so swapping them compiles; the score comes first.
ScoreRecord record(const QString &category, qint64 score, qint64 total, QDateTime at = {})
{
    return ScoreRecord{category, score, total, at};
}

} // namespace

// 139 of 200 is 69.5%: the text rounds up to "70%", yet the row is not high because the flag looks
// at 69.5. 7 of 10 is exactly 70% and is high. A total of zero must give "0%" instead of dividing
// by it.
TEST(ScoreHistory, PercentCircleRoundsHalvesUpButColoursByTheUnroundedValue)
{
    const QDateTime now(QDate(2026, 3, 11), QTime(12, 0));
    struct Case {
        qint64 score, total;
        const char *text;
        bool high;
    };
    for (const Case &c : {Case{7, 10, "70%", true}, Case{6, 9, "67%", false}, Case{139, 200, "70%", false},
                          Case{0, 0, "0%", false}}) {
        SCOPED_TRACE(c.text);
        // `value(0)` gives a default row if none came back, so the checks fail instead of reading
        // out of range.
        const ScoreRow row = ScoreHistory::rows({record(QStringLiteral("all"), c.score, c.total, now)}, now).value(0);
        EXPECT_EQ(row.percentText, QLatin1String(c.text));
        EXPECT_EQ(row.high, c.high);
    }
}

// All twelve records share one time and their scores rise from 0 to 11, so sorting by best score
// would put 11/20 first; keeping the received order gives 0/20 to 9/20.
TEST(ScoreHistory, ShowsTheFirstTenInTheOrderReceived)
{
    const QDateTime now(QDate(2026, 3, 11), QTime(12, 0));
    QList<ScoreRecord> records;
    for (int i = 0; i < 12; ++i)
        records.append(record(QStringLiteral("nutrition"), i, 20, now));
    const QList<ScoreRow> rows = ScoreHistory::rows(records, now);
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(rows.first().title, QStringLiteral("Nutrition: 0/20"));
    EXPECT_EQ(rows.last().title, QStringLiteral("Nutrition: 9/20"));
    EXPECT_TRUE(ScoreHistory::rows({}, now).isEmpty());
}

// "would_you_believe" shows the plain rule: the first letter is raised and underscores stay. The
// labels with spaces or other wording therefore need entries of their own, and an empty key stays
// empty.
TEST(ScoreHistory, CategoryLabels)
{
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("all"), QStringLiteral("All")},
        {QStringLiteral("latest_discoveries"), QStringLiteral("Latest discoveries")},
        {QStringLiteral("starter_reasons"), QStringLiteral("Reasons to Be Vegan")},
        {QStringLiteral("starter_nutrition"), QStringLiteral("Nutritional Basics")},
        {QStringLiteral("would_you_believe"), QStringLiteral("Would_you_believe")},
        {QString(), QString()},
    };
    for (const auto &[key, label] : cases)
        EXPECT_EQ(ScoreHistory::categoryLabel(key), label) << key.toStdString();
    const QDateTime now(QDate(2026, 3, 11), QTime(12, 0));
    EXPECT_EQ(ScoreHistory::rows({record(QStringLiteral("latest_discoveries"), 4, 5, now)}, now)
                  .value(0).title,
              QStringLiteral("Latest discoveries: 4/5"));
}

// Units are rounded down: 23 hours and 59 minutes is still "23h ago". A time 30 seconds ahead
// counts as "just now", and one eight days back is shown as a date.
TEST(ScoreHistory, TimeAgo)
{
    const QDateTime now(QDate(2026, 3, 11), QTime(12, 0));
    const QList<std::pair<QDateTime, QString>> cases = {
        {now.addSecs(-59), QStringLiteral("just now")},
        {now.addSecs(30), QStringLiteral("just now")},
        {now.addSecs(-61), QStringLiteral("1m ago")},
        {now.addSecs(-(23 * 3600 + 59 * 60)), QStringLiteral("23h ago")},
        {now.addDays(-6), QStringLiteral("6d ago")},
        {QDateTime(QDate(2026, 3, 3), QTime(12, 0)), QStringLiteral("3/3")},
    };
    for (const auto &[at, text] : cases)
        EXPECT_EQ(ScoreHistory::timeAgo(at, now), text) << at.toString(Qt::ISODate).toStdString();
}
