/*
 * Saves quiz scores through the service into an in-memory store and reads them back, checking both
 * the raw JSON texts and the parsed records. Saving appends to one string list, while reading
 * sorts by play time with the latest first, so the two views can run in opposite directions. A
 * fake clock one hour ahead of UTC supplies the default play times.
 */
#include "services/progress/score_service.h"

#include "support/task_wait.h"

#include <gtest/gtest.h>

namespace {

class ScoreServiceTest : public ::testing::Test {
protected:
    std::shared_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    std::shared_ptr<FakeClock> clock
        = std::make_shared<FakeClock>(QDateTime(QDate(2025, 3, 9), QTime(12, 0), Qt::UTC), 3600);
    ScoreService service { store, clock };

    // An omitted play time becomes the clock's current local time, 13:00 on 9 March until a test
    // advances it.
    ScoreRecord record(int score, QDateTime playedAt = {})
    {
        return ScoreRecord { QStringLiteral("history"), score, 10, playedAt.isValid() ? playedAt : clock->nowLocal() };
    }
    QStringList stored() const { return store->getStringList(QStringLiteral("score_history")).value_or(QStringList()); }
};

TEST_F(ScoreServiceTest, WritesCompactRecordsOldestFirst)
{
    ScoreRecord first = record(7, LocalZone::of(*clock).at(QDate(2025, 3, 9), QTime(10, 5, 7, 123)));
    waitForTask(service.saveScore(first));
    waitForTask(service.saveScore(record(9)));
    ASSERT_EQ(stored().size(), 2);
    EXPECT_EQ(stored().first(),
        QStringLiteral(R"({"category":"history","score":7,"total":10,"playedAt":"2025-03-09T10:05:07.123"})"));
    const QList<ScoreRecord> scores = waitForTask(service.getScores());
    ASSERT_EQ(scores.size(), 2);
    EXPECT_EQ(scores[1], first);
}

TEST_F(ScoreServiceTest, KeepsTheLatestFifty)
{
    // The advance gives each record its own play time, so the order is definite. Save 51 has score
    // 51 % 11 = 7 and leads the list; save 1 is dropped, which leaves save 2 last.
    for (int i = 1; i <= 51; ++i) {
        waitForTask(service.saveScore(record(i % 11)));
        clock->advance(std::chrono::minutes(1));
    }
    EXPECT_EQ(stored().size(), 50);
    const QList<ScoreRecord> scores = waitForTask(service.getScores());
    ASSERT_EQ(scores.size(), 50);
    EXPECT_EQ(scores.first().score, 51 % 11);
    EXPECT_EQ(scores.last().score, 2); // the first one was pushed out
}

TEST_F(ScoreServiceTest, ReturnsLatestPlayedFirstWhateverTheSavedOrder)
{
    const LocalZone zone = LocalZone::of(*clock);
    waitForTask(service.saveScore(record(1, zone.at(QDate(2025, 3, 9), QTime(10, 0)))));
    waitForTask(service.saveScore(record(2, zone.at(QDate(2025, 3, 7), QTime(10, 0))))); // clock set back
    // A stored text with a zone reads as that instant: 11:30 local.
    QStringList texts = stored();
    texts.append(QStringLiteral(R"({"category":"all","score":3,"total":5,"playedAt":"2025-03-09T10:30:00Z"})"));
    store->setStringList(QStringLiteral("score_history"), texts);

    const QList<ScoreRecord> scores = waitForTask(service.getScores());
    ASSERT_EQ(scores.size(), 3);
    EXPECT_EQ(scores[0].score, 3);
    EXPECT_EQ(scores[1].score, 1);
    EXPECT_EQ(scores[2].score, 2);
}

TEST_F(ScoreServiceTest, OneUnreadableEntryFailsTheWholeReadButNotASave)
{
    // In order: a score written as a fraction, a date that doesn't parse, no total, a numeric
    // category, an array in place of an object, and text that isn't JSON.
    const char *unreadable[] = {
        R"({"category":"all","score":7.0,"total":10,"playedAt":"2025-03-09T10:00:00.000"})",
        R"({"category":"all","score":7,"total":10,"playedAt":"yesterday"})",
        R"({"category":"all","score":7,"playedAt":"2025-03-09T10:00:00.000"})",
        R"({"category":5,"score":7,"total":10,"playedAt":"2025-03-09T10:00:00.000"})",
        R"([1])",
        R"(not json)",
    };
    for (const char *entry : unreadable) {
        SCOPED_TRACE(entry);
        store->setStringList(QStringLiteral("score_history"), { QString::fromUtf8(entry) });
        // A save must not depend on parsing older entries, or one bad text would block later
        // scores.
        waitForTask(service.saveScore(record(4)));
        EXPECT_THROW(waitForTask(service.getScores()), JsonFormatError);
        EXPECT_EQ(stored().size(), 2); // kept as it was, after the new one was added
        EXPECT_EQ(stored().first(), QString::fromUtf8(entry));
    }
}

TEST_F(ScoreServiceTest, MissingHistoryIsEmptyAndStoreFailuresReachTheCaller)
{
    EXPECT_TRUE(waitForTask(service.getScores()).isEmpty());
    store->setFailWrites(true);
    EXPECT_THROW(waitForTask(service.saveScore(record(1))), PreferencesError);
    // Writes work again before reads fail, so the next error comes from the read.
    store->setFailWrites(false);
    store->setFailReads(true);
    EXPECT_THROW(waitForTask(service.getScores()), PreferencesError);
}

} // namespace
