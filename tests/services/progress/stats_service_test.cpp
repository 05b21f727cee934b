/*
 * Drives the play statistics service against an in-memory store and a fake clock that the tests
 * set and advance. A test writes a starting state straight into the store as JSON or builds it
 * through service calls, then checks what the service returns, what the store holds afterwards, or
 * both. This works because the service picks up such direct store changes at its next call.
 * Streaks follow local days while the daily challenge follows UTC days, so the clock's offset
 * decides several expected dates.
 */
#include "services/progress/stats_service.h"

#include "support/task_wait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using std::chrono::hours;

// GoogleTest builds a new fixture for each test, so store, clock and service start fresh there.
// Cases in a loop inside one test share them, so a case has to overwrite the state it depends on.
class StatsServiceTest : public ::testing::Test {
protected:
    std::shared_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    // 14:00 local on 15 January 2026, two hours ahead of UTC.
    std::shared_ptr<FakeClock> clock
        = std::make_shared<FakeClock>(QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC), 2 * 3600);
    StatsService service { store, clock };

    LocalZone zone() const { return LocalZone::of(*clock); }
    QDate today() const { return clock->nowLocal().date(); }
    // Negative values are days in the past: midnight(-2) is 00:00 local on 13 January with the
    // starting clock. Streak dates are kept as local midnights, so expected values must be built
    // the same way.
    QDateTime midnight(int daysFromToday) const { return zone().at(today().addDays(daysFromToday)); }

    void storeStreak(const StreakData &data)
    {
        store->setString(QStringLiteral("streak_data"), QString::fromStdString(data.toJson().dump()));
    }
    StreakData streak() { return waitForTask(service.getStreakData()); }
    std::optional<QString> storedText(const char *key) const { return store->getString(QString::fromLatin1(key)); }

    void storePool(const QList<MissedQuestion> &pool)
    {
        QStringList texts;
        for (const MissedQuestion &entry : pool)
            texts.append(QString::fromStdString(entry.toJson().dump()));
        store->setStringList(QStringLiteral("missed_questions"), texts);
    }
    void storeLifetime(qint64 answered, qint64 correct, qint64 quizzes)
    {
        LifetimeStats stats { answered, correct, quizzes, std::nullopt };
        store->setString(QStringLiteral("lifetime_stats"), QString::fromStdString(stats.toJson().dump()));
    }
};

TEST_F(StatsServiceTest, GapSinceTheLastPlayDay)
{
    // One missed day costs one freeze: the streak stays at 5 and the last play day moves from two
    // days ago to yesterday, as if the missed day had been played. Two missed days end the streak
    // even with two freezes, which are then kept. A negative lastPlayDaysAgo puts the last play in
    // the future, which changes nothing.
    struct Case {
        const char *name;
        int lastPlayDaysAgo;
        int freezes;
        qint64 expectedStreak;
        int expectedFreezes;
        int expectedLastPlayDaysAgo;
        bool expectedToast;
        bool written;
    };
    const Case cases[] = {
        { "played today", 0, 0, 5, 0, 0, false, false },
        { "played yesterday", 1, 0, 5, 0, 1, false, false },
        { "one missed day, one freeze", 2, 1, 5, 0, 1, true, true },
        { "one missed day, no freeze", 2, 0, 0, 0, 2, false, true },
        { "two missed days, two freezes", 3, 2, 0, 2, 3, false, true },
        { "clock set back a day", -1, 1, 5, 1, -1, false, false },
        { "clock set back a week", -7, 0, 5, 0, -7, false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StreakData data;
        data.currentStreak = 5;
        data.longestStreak = 8;
        data.lastPlayDate = midnight(-c.lastPlayDaysAgo);
        data.streakFreezes = c.freezes;
        storeStreak(data);
        const auto before = storedText("streak_data");

        const StreakData result = waitForTask(service.checkAndUpdateStreak());
        EXPECT_EQ(result.currentStreak, c.expectedStreak);
        EXPECT_EQ(result.longestStreak, 8);
        EXPECT_EQ(result.streakFreezes, c.expectedFreezes);
        EXPECT_EQ(result.lastPlayDate, midnight(-c.expectedLastPlayDaysAgo));
        EXPECT_EQ(result.pendingFreezeToast, c.expectedToast);
        EXPECT_EQ(streak(), result);
        EXPECT_EQ(storedText("streak_data") != before, c.written);
    }
}

TEST_F(StatsServiceTest, PlayAfterTheGapRule)
{
    // With a freeze the gap rule moves the last play to yesterday, so today's play makes 5 + 1 =
    // 6. Without one it sets the streak to 0 and the play starts again at 1, while the longest
    // streak stays 5.
    struct Case {
        int freezes;
        qint64 expectedStreak;
    };
    for (const Case c : { Case { 1, 6 }, Case { 0, 1 } }) {
        SCOPED_TRACE(c.freezes);
        StreakData data;
        data.currentStreak = 5;
        data.longestStreak = 5;
        data.lastPlayDate = midnight(-2);
        data.streakFreezes = c.freezes;
        storeStreak(data);
        waitForTask(service.checkAndUpdateStreak());
        waitForTask(service.recordPlay());
        waitForTask(service.recordPlay()); // the same day counts once
        EXPECT_EQ(streak().currentStreak, c.expectedStreak);
        EXPECT_EQ(streak().longestStreak, std::max<qint64>(5, c.expectedStreak));
        EXPECT_EQ(streak().lastPlayDate, midnight(0));
    }
}

TEST_F(StatsServiceTest, RecordPlayCountsLocalDaysAndNothingBeforeTheLastOne)
{
    // 23:30 UTC is already the next local day at +2.
    clock->setNow(QDateTime(QDate(2026, 1, 15), QTime(23, 30), Qt::UTC));
    waitForTask(service.recordPlay());
    // 23:30 plus two hours is 01:30 on the 16th, and the day is stored as its local midnight
    // without a zone.
    EXPECT_EQ(streak().lastPlayDate, zone().at(QDate(2026, 1, 16)));
    EXPECT_EQ(waitForTask(service.getStreakData()).toJson()["lastPlayDate"], "2026-01-16T00:00:00.000");
    EXPECT_EQ(streak().currentStreak, 1);

    // The clock goes back two days: that day is not counted again.
    clock->setNow(QDateTime(QDate(2026, 1, 13), QTime(12, 0), Qt::UTC));
    waitForTask(service.recordPlay());
    EXPECT_EQ(streak().currentStreak, 1);
    EXPECT_EQ(streak().lastPlayDate, zone().at(QDate(2026, 1, 16)));
}

TEST_F(StatsServiceTest, MonthlyFreeze)
{
    // An award adds one freeze up to three and records the month. With three held the count stays
    // at 3, yet the stored text still changes because the month goes from 2025-12 to 2026-01.
    struct Case {
        const char *name;
        int freezes;
        const char *lastAwarded; // nullptr: none
        int expectedFreezes;
        bool written;
    };
    const Case cases[] = {
        { "first award", 0, nullptr, 1, true },
        { "new month", 1, "2025-12", 2, true },
        { "new month with three held", 3, "2025-12", 3, true },
        { "this month already", 1, "2026-01", 1, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StreakData data;
        data.streakFreezes = c.freezes;
        if (c.lastAwarded)
            data.lastMonthlyFreezeAwarded = QString::fromLatin1(c.lastAwarded);
        storeStreak(data);
        const auto before = storedText("streak_data");
        const StreakData result = waitForTask(service.awardMonthlyFreezeIfDue());
        EXPECT_EQ(result.streakFreezes, c.expectedFreezes);
        EXPECT_EQ(result.lastMonthlyFreezeAwarded, QStringLiteral("2026-01"));
        EXPECT_EQ(storedText("streak_data") != before, c.written);
        // Nothing more later in the month, even with a freeze spent meanwhile.
        waitForTask(service.awardMonthlyFreezeIfDue());
        EXPECT_EQ(streak().streakFreezes, c.expectedFreezes);
    }
}

TEST_F(StatsServiceTest, FreezesStopAtThreeAndTheNoticeClearsOnce)
{
    for (int i = 0; i < 5; ++i)
        waitForTask(service.awardStreakFreeze());
    EXPECT_EQ(streak().streakFreezes, 3);

    // Created after the awards, so their signals don't count. Consuming with no notice pending
    // must not signal a change.
    QSignalSpy writes(&service, &StatsService::changed);
    waitForTask(service.consumePendingFreezeToast());
    EXPECT_EQ(writes.count(), 0);
    StreakData data = streak();
    // Set by hand here; in normal use checkAndUpdateStreak raises this flag when a freeze covers a
    // missed day.
    data.pendingFreezeToast = true;
    storeStreak(data);
    waitForTask(service.consumePendingFreezeToast());
    EXPECT_FALSE(streak().pendingFreezeToast);
    EXPECT_EQ(writes.count(), 1);
}

TEST_F(StatsServiceTest, LifetimeAndCategoryCounts)
{
    waitForTask(service.updateLifetimeStats(5, 4));
    const QDateTime first = clock->nowLocal();
    // Moves the clock so that overwriting the first quiz time would show. The counts add up to 5 +
    // 10 = 15 and 4 + 7 = 11, but the time stays that of the first call.
    clock->advance(hours(30));
    waitForTask(service.updateLifetimeStats(10, 7));
    const LifetimeStats lifetime = waitForTask(service.getLifetimeStats());
    EXPECT_EQ(lifetime, (LifetimeStats { 15, 11, 2, first }));

    // An unreadable record is replaced by the next quiz's counts alone.
    store->setString(QStringLiteral("category_stats"), QStringLiteral(R"({"history": 7})"));
    waitForTask(service.updateCategoryStats({ { 1, QStringLiteral("people"), true },
        { 2, QStringLiteral("history"), false }, { 3, QStringLiteral("people"), false } }));
    // Categories stand in the order they first occur in the answers, people before history, and a
    // wrong answer still counts as answered.
    EXPECT_EQ(*storedText("category_stats"),
        QStringLiteral(R"({"people":{"answered":2,"correct":1},"history":{"answered":1,"correct":0}})"));
}

TEST_F(StatsServiceTest, CategoryNamesFromContentAreStoredAsTheyCame)
{
    // A synced bundle may carry a lone surrogate (an escape it kept); the
    // records keep it, so the category still matches its questions.
    const QString category = QStringLiteral("herbs ") + QChar(0xD800);
    waitForTask(service.updateCategoryStats({ { 1, category, true } }));
    waitForTask(service.recordMissedQuestions({ { 2, category, false } }));
    EXPECT_TRUE(storedText("category_stats")->contains(QStringLiteral(R"("herbs \ud800")")));
    const CategoryStats stats = waitForTask(service.getCategoryStats());
    ASSERT_NE(stats.find(category), nullptr);
    EXPECT_EQ(stats.find(category)->answered, 1);
    const QList<MissedQuestion> missed = waitForTask(service.getMissedQuestions());
    ASSERT_EQ(missed.size(), 1);
    EXPECT_EQ(missed.first().category, category);
}

TEST_F(StatsServiceTest, MissedPoolKeepsTheLatestTwoHundred)
{
    QList<MissedQuestion> pool;
    // Fills the pool to its limit, newest first: id 1000 was missed one minute ago and id 1199 two
    // hundred minutes ago.
    for (int i = 0; i < 200; ++i)
        pool.append({ 1000 + i, QStringLiteral("history"), clock->nowLocal().addSecs(-60 * (i + 1)), 1 });
    storePool(pool);
    clock->advance(hours(1));

    // Only the wrong answer, id 1, enters the pool, which pushes out 1199. The entries from 1000
    // on move down one place, so 1003 goes from index 3 to 4.
    waitForTask(service.recordMissedQuestions(
        { { 1, QStringLiteral("people"), false }, { 1003, QStringLiteral("history"), true } }));
    QList<MissedQuestion> after = waitForTask(service.getMissedQuestions());
    ASSERT_EQ(after.size(), 200);
    EXPECT_EQ(after.first(), (MissedQuestion { 1, QStringLiteral("people"), clock->nowLocal(), 1 }));
    EXPECT_EQ(after.last().questionId, 1198); // 1199, the oldest, went
    EXPECT_EQ(after[4].questionId, 1003); // a right answer changes nothing

    // A repeated miss counts and moves to the front.
    clock->advance(hours(1));
    waitForTask(service.recordMissedQuestions({ { 1100, QStringLiteral("history"), false } }));
    after = waitForTask(service.getMissedQuestions());
    EXPECT_EQ(after.first(), (MissedQuestion { 1100, QStringLiteral("history"), clock->nowLocal(), 2 }));
    EXPECT_EQ(after.size(), 200);

    // No wrong answers, no ids: nothing is read or written.
    store->setFailReads(true);
    waitForTask(service.recordMissedQuestions({ { 5, QStringLiteral("people"), true } }));
    waitForTask(service.removeFromMissedPool({}));
    store->setFailReads(false);

    // 1 and 1100 are in the pool and 42 isn't, so 200 - 2 = 198 remain.
    waitForTask(service.removeFromMissedPool({ 1, 1100, 42 }));
    after = waitForTask(service.getMissedQuestions());
    EXPECT_EQ(after.size(), 198);
    EXPECT_EQ(after.first().questionId, 1000);
}

TEST_F(StatsServiceTest, UnreadablePoolEntriesAreSkippedAndGoneAfterTheNextWrite)
{
    storePool({ { 7, QStringLiteral("history"), clock->nowLocal(), 2 } });
    QStringList texts = store->getStringList(QStringLiteral("missed_questions")).value();
    // A null id makes this entry unreadable, while the one for id 8 has no miss count and still
    // reads. So the pool counts two entries, 7 and 8, before the removal.
    texts.prepend(
        QStringLiteral(R"({"questionId": null, "category": "history", "missedAt": "2026-01-15T10:00:00.000"})"));
    texts.append(QStringLiteral(R"({"questionId": 8, "category": "people", "missedAt": "2026-01-15T09:00:00.000"})"));
    store->setStringList(QStringLiteral("missed_questions"), texts);
    EXPECT_EQ(waitForTask(service.getMissedQuestions()).size(), 2);
    // Removing 8 rewrites the list from the readable entries, so the null entry goes too and only
    // 7 is left.
    waitForTask(service.removeFromMissedPool({ 8 }));
    EXPECT_EQ(store->getStringList(QStringLiteral("missed_questions"))->size(), 1);
}

TEST_F(StatsServiceTest, ReviewEligibilityByAge)
{
    // A miss can be reviewed from 24 hours after it until just before 72 hours: 24 and 71 pass, 23
    // and 72 don't. At -5 the miss lies in the future and is left out.
    struct Case {
        int hoursAgo;
        bool eligible;
    };
    const Case cases[] = { { 23, false }, { 24, true }, { 30, true }, { 71, true }, { 72, false }, { -5, false } };
    for (const Case c : cases) {
        SCOPED_TRACE(c.hoursAgo);
        storePool({ { 9, QStringLiteral("history"), clock->nowLocal().addSecs(-3600 * c.hoursAgo), 1 } });
        EXPECT_EQ(waitForTask(service.getReviewEligibleIds(QStringLiteral("history"))).size(), c.eligible ? 1 : 0);
        EXPECT_EQ(waitForTask(service.getReviewEligibleIds(QStringLiteral("all"))).size(), c.eligible ? 1 : 0);
        EXPECT_TRUE(waitForTask(service.getReviewEligibleIds(QStringLiteral("people"))).isEmpty());
    }
}

TEST_F(StatsServiceTest, ReviewAndWeakSpotOrder)
{
    const QDateTime now = clock->nowLocal();
    // Both lists put more misses first and, on a tie, the more recent miss. Review also applies
    // the age window, which leaves out 5 at two hours, and stops at three ids: in history 2, 4 and
    // 1 fit, and 6 loses the tie with 1 (35 hours against 30).
    storePool({
        { 1, QStringLiteral("history"), now.addSecs(-3600 * 30), 1 },
        { 2, QStringLiteral("history"), now.addSecs(-3600 * 40), 3 },
        { 3, QStringLiteral("people"), now.addSecs(-3600 * 50), 3 },
        { 4, QStringLiteral("history"), now.addSecs(-3600 * 60), 2 },
        { 5, QStringLiteral("history"), now.addSecs(-3600 * 2), 5 },
        { 6, QStringLiteral("history"), now.addSecs(-3600 * 35), 1 },
    });
    EXPECT_EQ(waitForTask(service.getReviewEligibleIds(QStringLiteral("history"))), (QList<qint64> { 2, 4, 1 }));
    EXPECT_EQ(waitForTask(service.getReviewEligibleIds(QStringLiteral("all"))), (QList<qint64> { 2, 3, 4 }));
    // Weak spots ignore age, so 5 leads with five misses, and the argument caps the number of ids.
    EXPECT_EQ(waitForTask(service.getWeakSpotIds(10)), (QList<qint64> { 5, 2, 3, 4, 1, 6 }));
    EXPECT_EQ(waitForTask(service.getWeakSpotIds(2)), (QList<qint64> { 5, 2 }));
    EXPECT_TRUE(waitForTask(service.getWeakSpotIds(0)).isEmpty());
}

TEST_F(StatsServiceTest, TitleLadder)
{
    // A title starts exactly at its threshold: 24 is still on the first rung, 25 on the second,
    // whose next threshold is 75. Counts below zero fall to the first rung, and the top rung has
    // no next threshold.
    struct Case {
        qint64 correct;
        const char *title;
        std::optional<qint64> next;
    };
    const Case cases[] = {
        { -5, "Curious Sprout", 25 },
        { 0, "Curious Sprout", 25 },
        { 24, "Curious Sprout", 25 },
        { 25, "Seedling Scholar", 75 },
        { 74, "Seedling Scholar", 75 },
        { 150, "Tofu Apprentice", 300 },
        { 999, "Quinoa Quizmaster", 1000 },
        { 1000, "Level 99 Vegan Guru", std::nullopt },
        { 250000, "Level 99 Vegan Guru", std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.correct);
        const TitleInfo info = StatsService::getTitleInfo(c.correct);
        EXPECT_EQ(info.title, QString::fromUtf8(c.title));
        EXPECT_EQ(info.nextThreshold, c.next);
    }
    EXPECT_EQ(StatsService::getTitleInfo(30).subtitle, QStringLiteral("Growing stronger every day"));
    EXPECT_EQ(StatsService::getTitleInfo(30).threshold, 25);
}

TEST_F(StatsServiceTest, Milestones)
{
    // One quiz with 3 of 5 right earns only first_quiz. The perfect-quiz milestone depends on the
    // bool argument, not on these stored totals.
    waitForTask(service.updateLifetimeStats(5, 3));
    EXPECT_EQ(waitForTask(service.checkNewMilestones(false)), QStringList { QStringLiteral("first_quiz") });
    EXPECT_EQ(
        waitForTask(service.checkNewMilestones(false)), QStringList { QStringLiteral("first_quiz") }); // not yet marked
    waitForTask(service.markMilestonesSeen({ QStringLiteral("first_quiz") }));
    EXPECT_TRUE(waitForTask(service.checkNewMilestones(false)).isEmpty());
    EXPECT_EQ(waitForTask(service.checkNewMilestones(true)), QStringList { QStringLiteral("first_perfect") });

    // q_1000 is reached by 1000 answered questions, not by the 900 correct ones. A jump yields the
    // steps passed on the way, so a streak of 30 gives streak_7 too, and first_perfect returns
    // because it was never marked.
    storeLifetime(1000, 900, 80);
    StreakData data;
    data.currentStreak = 30;
    data.lastPlayDate = midnight(0);
    storeStreak(data);
    EXPECT_EQ(waitForTask(service.checkNewMilestones(true)),
        (QStringList { QStringLiteral("first_perfect"), QStringLiteral("q_100"), QStringLiteral("q_500"),
            QStringLiteral("q_1000"), QStringLiteral("streak_7"), QStringLiteral("streak_30") }));
    // Marks are added at the end in the order given, and first_quiz, already seen, isn't added
    // twice.
    waitForTask(service.markMilestonesSeen(
        { QStringLiteral("streak_7"), QStringLiteral("q_100"), QStringLiteral("first_quiz") }));
    EXPECT_EQ(*store->getStringList(QStringLiteral("seen_milestones")),
        (QStringList { QStringLiteral("first_quiz"), QStringLiteral("streak_7"), QStringLiteral("q_100") }));
    EXPECT_EQ(waitForTask(service.getSeenMilestones()).size(), 3);
}

TEST_F(StatsServiceTest, DailyChallenge)
{
    // 01:00 UTC on the 15th is still the 14th locally at -5: the challenge counts UTC days.
    clock->setNow(QDateTime(QDate(2026, 1, 15), QTime(1, 0), Qt::UTC));
    clock->setLocalOffset(-5 * 3600);
    const QString today = QStringLiteral("2026-01-15");

    DailyChallengeData d = waitForTask(service.completeDailyChallenge(today, true));
    // In order: days in a row, challenges done, challenges right, and the last completed UTC day.
    EXPECT_EQ(d, (DailyChallengeData { 1, 1, 1, today }));
    EXPECT_EQ(streak().lastPlayDate, zone().at(QDate(2026, 1, 14))); // the play day is local

    // Again on the same UTC day, or a challenge of another day: nothing changes.
    const auto before = storedText("daily_challenge");
    EXPECT_EQ(waitForTask(service.completeDailyChallenge(std::nullopt, false)), d);
    EXPECT_EQ(waitForTask(service.completeDailyChallenge(QStringLiteral("2026-01-14"), true)), d);
    EXPECT_EQ(storedText("daily_challenge"), before);

    clock->advance(hours(24));
    d = waitForTask(service.completeDailyChallenge(QStringLiteral("2026-01-16"), false));
    // A wrong answer still extends the run of days and the total, from 1 to 2; only the right
    // count stays at 1.
    EXPECT_EQ(d, (DailyChallengeData { 2, 2, 1, QStringLiteral("2026-01-16") }));
    EXPECT_EQ(streak().currentStreak, 2);

    clock->advance(hours(48)); // the 17th was skipped
    // No date given means the current UTC day, the 18th. The run restarts at 1 after the gap,
    // while the totals go on to 3 and 2.
    d = waitForTask(service.completeDailyChallenge(std::nullopt, true));
    EXPECT_EQ(d, (DailyChallengeData { 1, 3, 2, QStringLiteral("2026-01-18") }));
    EXPECT_TRUE(waitForTask(service.getDailyChallengeData()).completedToday(clock->nowUtc()));
}

TEST_F(StatsServiceTest, SurvivalBestIsKept)
{
    // The steps build on each other. A run is a new best only when it beats the stored one, so a
    // second 5 gives false, and so do 0 and -3 against the starting best of 0.
    struct Step {
        qint64 run;
        bool newBest;
        qint64 best;
    };
    const Step steps[]
        = { { 0, false, 0 }, { -3, false, 0 }, { 5, true, 5 }, { 5, false, 5 }, { 4, false, 5 }, { 6, true, 6 } };
    for (const Step s : steps) {
        SCOPED_TRACE(s.run);
        EXPECT_EQ(waitForTask(service.recordSurvivalRun(s.run)), s.newBest);
        EXPECT_EQ(waitForTask(service.getBestSurvivalRun()), s.best);
    }
}

TEST_F(StatsServiceTest, StoreFailuresReachTheCaller)
{
    // A failed write must surface as an error and leave no trace: the streak read afterwards
    // equals a new StreakData, with no play counted.
    store->setFailWrites(true);
    EXPECT_THROW(waitForTask(service.recordPlay()), PreferencesError);
    EXPECT_THROW(waitForTask(service.updateLifetimeStats(1, 1)), PreferencesError);
    store->setFailWrites(false);
    EXPECT_EQ(streak(), StreakData {});
}

} // namespace
