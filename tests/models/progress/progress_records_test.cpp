/*
 * Checks how stored progress text is read into typed records and how those records are written
 * back as JSON. Reading goes through the fromText function of each record type, and the types that
 * hold a date with a time also take kZone to place it. Text that cannot be used gives a default
 * record, or no value at all for a missed question, so the tests compare whole records against
 * defaults. They share only the fixed clock, its zone and the text helper, so they can run in any
 * order.
 */
#include "models/progress/progress_records.h"

#include <gtest/gtest.h>

namespace {

// Noon UTC with an offset of 3600 seconds, so it is 13:00 local time on 9 March. It has to stay
// above kZone, because objects at file scope in one source file are built in the order they are
// declared.
const FakeClock kClock(QDateTime(QDate(2025, 3, 9), QTime(12, 0), Qt::UTC), 3600);
const LocalZone kZone = LocalZone::of(kClock);

// Holds a value even when the JSON is broken; the case of nothing stored passes std::nullopt
// directly.
std::optional<QString> text(const char *json)
{
    return QString::fromUtf8(json);
}

TEST(ProgressRecordsTest, StreakDataReadsNumbersLenientlyAndWrongTypesAsEmpty)
{
    struct Case {
        const char *stored;
        StreakData expected;
    };
    // Fractions are cut toward zero: 4.7 is read as 4 here, and -2.9 as -2 further down, not -3.
    StreakData truncated;
    truncated.currentStreak = 4;
    truncated.longestStreak = 9;
    StreakData full;
    full.currentStreak = 3;
    full.longestStreak = 5;
    // The stored date carries no offset, so midnight on the 8th is expected in the local zone.
    full.lastPlayDate = kZone.at(QDate(2025, 3, 8));
    full.streakFreezes = 2;
    full.lastMonthlyFreezeAwarded = QStringLiteral("2025-03");
    full.pendingFreezeToast = true;
    StreakData negative;
    negative.currentStreak = -2;
    const Case cases[] = {
        { R"({"currentStreak": "5"})", {} },
        { R"({"currentStreak": 4.7, "longestStreak": 9})", truncated },
        { R"({"currentStreak": -2.9, "lastPlayDate": null})", negative },
        { R"({"currentStreak": 1e300})", {} }, // beyond 64 bits
        { R"({"currentStreak": 18446744073709551615})", {} },
        { R"({"pendingFreezeToast": 1})", {} },
        { R"({"lastMonthlyFreezeAwarded": 202503})", {} },
        { R"({"lastPlayDate": "tomorrow"})", {} },
        { R"([1, 2])", {} },
        { R"(not json)", {} },
        { R"({"currentStreak":3,"longestStreak":5,"lastPlayDate":"2025-03-08T00:00:00.000","streakFreezes":2,)"
          R"("lastMonthlyFreezeAwarded":"2025-03","pendingFreezeToast":true,"extra":[]})",
            full },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(StreakData::fromText(text(c.stored), kZone), c.expected);
    }
    EXPECT_EQ(StreakData::fromText(std::nullopt, kZone), StreakData {});
}

TEST(ProgressRecordsTest, WritesEveryKeyInOrder)
{
    // A default record still writes all its keys, and unset dates appear as null instead of being
    // left out.
    EXPECT_EQ(StreakData {}.toJson().dump(),
        R"({"currentStreak":0,"longestStreak":0,"lastPlayDate":null,"streakFreezes":0,)"
        R"("lastMonthlyFreezeAwarded":null,"pendingFreezeToast":false})");
    EXPECT_EQ(LifetimeStats {}.toJson().dump(),
        R"({"totalAnswered":0,"totalCorrect":0,"totalQuizzes":0,"firstPlayDate":null})");
    EXPECT_EQ(DailyChallengeData {}.toJson().dump(),
        R"({"streak":0,"allTimeCompletions":0,"allTimeCorrect":0,"lastCompletedDate":null})");

    LifetimeStats lifetime;
    lifetime.totalAnswered = 10;
    // Odd seconds and milliseconds show up any loss of precision, both in the written text and in
    // the read back.
    lifetime.firstPlayDate = kZone.at(QDate(2025, 3, 9), QTime(14, 5, 7, 123));
    EXPECT_EQ(lifetime.toJson().dump(),
        R"({"totalAnswered":10,"totalCorrect":0,"totalQuizzes":0,"firstPlayDate":"2025-03-09T14:05:07.123"})");
    // The written text has no offset, so the round trip is equal only if it is read in the zone
    // the date was made in.
    EXPECT_EQ(LifetimeStats::fromText(QString::fromStdString(lifetime.toJson().dump()), kZone), lifetime);
}

TEST(ProgressRecordsTest, LifetimeStatsWithAnUnreadableDateIsEmpty)
{
    // One bad date costs the counters too: 40 and 30 are dropped with it.
    EXPECT_EQ(
        LifetimeStats::fromText(text(R"({"totalAnswered": 40, "totalCorrect": 30, "firstPlayDate": "soon"})"), kZone),
        LifetimeStats {});
}

TEST(ProgressRecordsTest, CategoryStatsKeepsFirstAppearanceOrderAndFailsWhole)
{
    // Sorting by key would put history before people, so this input tells the two orders apart.
    // The history entry also reads 4.9 as 4 and a missing correct as 0.
    const CategoryStats stats
        = CategoryStats::fromText(text(R"({"people": {"answered": 3, "correct": 2}, "history": {"answered": 4.9}})"));
    EXPECT_EQ(stats.keys(), (QStringList { QStringLiteral("people"), QStringLiteral("history") }));
    EXPECT_EQ(stats.record(QStringLiteral("history")), (CategoryRecord { 4, 0 }));
    EXPECT_EQ(stats.find(QStringLiteral("nutrition")), nullptr);

    // A good entry read before the bad one is discarded as well.
    EXPECT_TRUE(CategoryStats::fromText(text(R"({"history": {"answered": 3}, "people": 7})")).isEmpty());
    EXPECT_TRUE(CategoryStats::fromText(text(R"({"history": {"answered": "3"}})")).isEmpty());

    CategoryStats written = stats;
    // Indexing a category that is not there adds it at the end with zero counts, so the increment
    // leaves answered at 1.
    written[QStringLiteral("nutrition")].answered += 1;
    EXPECT_EQ(written.toJson().dump(),
        R"({"people":{"answered":3,"correct":2},"history":{"answered":4,"correct":0},"nutrition":{"answered":1,"correct":0}})");
}

TEST(ProgressRecordsTest, MissedEntriesAreReadOneByOne)
{
    struct Case {
        const char *stored;
        bool readable;
        // Compared only when the entry is readable; the other rows just fill it with 0. A missing
        // missCount is expected as 1, since the entry itself stands for one miss.
        qint64 missCount;
    };
    const Case cases[] = {
        { R"({"questionId": 7, "category": "history", "missedAt": "2025-03-09T10:00:00.000"})", true, 1 },
        { R"({"questionId": 7.8, "category": "history", "missedAt": "2025-03-09T10:00:00.000", "missCount": 3})", true,
            3 },
        { R"({"questionId": null, "category": "history", "missedAt": "2025-03-09T10:00:00.000"})", false, 0 },
        { R"({"questionId": "7", "category": "history", "missedAt": "2025-03-09T10:00:00.000"})", false, 0 },
        { R"({"questionId": 7, "category": 3, "missedAt": "2025-03-09T10:00:00.000"})", false, 0 },
        { R"({"questionId": 7, "category": "history"})", false, 0 },
        { R"({"questionId": 7, "category": "history", "missedAt": "then"})", false, 0 },
        { R"({"questionId": 7, "category": "history", "missedAt": "2025-03-09", "missCount": "2"})", false, 0 },
        { R"("text")", false, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        const auto entry = MissedQuestion::fromText(QString::fromUtf8(c.stored), kZone);
        ASSERT_EQ(entry.has_value(), c.readable);
        if (entry) {
            EXPECT_EQ(entry->questionId, 7);
            EXPECT_EQ(entry->missCount, c.missCount);
        }
    }
}

TEST(ProgressRecordsTest, DailyChallengeCountsUtcDays)
{
    // 00:30 local on the 10th is still the 9th in UTC at offset +1.
    const QDateTime nowUtc(QDate(2025, 3, 9), QTime(23, 30), Qt::UTC);
    DailyChallengeData data;
    data.lastCompletedDate = QStringLiteral("2025-03-09");
    EXPECT_TRUE(data.completedToday(nowUtc));
    data.lastCompletedDate = QStringLiteral("2025-03-08");
    EXPECT_FALSE(data.completedToday(nowUtc));
    // Yesterday in UTC, although a player at UTC-5 is still on the 9th.
    data.lastCompletedDate = QStringLiteral("2025-03-09");
    EXPECT_FALSE(data.completedToday(QDateTime(QDate(2025, 3, 10), QTime(2, 0), Qt::UTC)));
    EXPECT_FALSE(DailyChallengeData {}.completedToday(nowUtc));
    // A number in place of the date text empties the record, so the streak of 2 goes too.
    EXPECT_EQ(
        DailyChallengeData::fromText(text(R"({"streak": 2, "lastCompletedDate": 20250309})")), DailyChallengeData {});
}

} // namespace
