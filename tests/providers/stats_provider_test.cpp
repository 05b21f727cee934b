/*
 * Exercises a StatsProvider over a real StatsService, an in-memory store and a fixed clock, so
 * expected dates and counts follow from seeded data. Tests write JSON records straight into the
 * store or play through the service, then call initialize or refresh, because the provider serves
 * a loaded copy until one of them runs. Results are read from its getters, its signals and the
 * captured reminders. Badges, milestones and title upgrades become news when a refresh finds a
 * change after the first load, and consuming them clears them.
 */
#include "providers/stats_provider.h"

#include "support/task_wait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

struct Reminder {
    qint64 streak;
    qint64 freezes;
    bool playedToday;
    // Lets the tests compare whole records, and lists of them, with a single EXPECT_EQ.
    bool operator==(const Reminder &) const = default;
};

class RecordingNotifications : public NotificationService {
public:
    using NotificationService::NotificationService;
    QList<Reminder> reminders;
    // Keeps the arguments instead of scheduling anything. The co_return is what makes this body a
    // coroutine and so gives it a task to return.
    QCoro::Task<> refreshStreakRiskReminder(qint64 streak, qint64 freezes, bool playedToday) override
    {
        reminders.append({ streak, freezes, playedToday });
        co_return;
    }
};

class StatsProviderTest : public ::testing::Test {
protected:
    std::shared_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    // 13:00 local on 15 January 2026.
    std::shared_ptr<FakeClock> clock
        = std::make_shared<FakeClock>(QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC), 3600);
    std::shared_ptr<StatsService> stats = std::make_shared<StatsService>(store, clock);
    std::shared_ptr<RecordingNotifications> notifications = std::make_shared<RecordingNotifications>(store);
    // Declared last because members are built in declaration order and this one takes the three
    // shared objects above.
    StatsProvider provider { notifications, stats, clock };

    QDateTime midnight(int daysFromToday) const
    {
        return LocalZone::of(*clock).at(clock->nowLocal().date().addDays(daysFromToday));
    }
    // Overwrites the whole streak record, bypassing the service's own rules. The default month
    // matches the clock's, so no monthly freeze is added on load; pass an earlier month to get
    // one.
    void storeStreak(qint64 current, int lastPlayDaysAgo, qint64 freezes = 0, const char *month = "2026-01")
    {
        StreakData data;
        data.currentStreak = current;
        data.longestStreak = current;
        data.lastPlayDate = midnight(-lastPlayDaysAgo);
        data.streakFreezes = freezes;
        data.lastMonthlyFreezeAwarded = QString::fromLatin1(month);
        store->setString(QStringLiteral("streak_data"), QString::fromStdString(data.toJson().dump()));
    }
    // Reads the current categories first so that other keys survive the write. It uses both stats
    // and store, so a test that swaps one must swap the other.
    void storeCategory(const char *key, qint64 answered, qint64 correct)
    {
        CategoryStats current = waitForTask(stats->getCategoryStats());
        current[QString::fromLatin1(key)] = CategoryRecord { answered, correct };
        store->setString(QStringLiteral("category_stats"), QString::fromStdString(current.toJson().dump()));
    }
    void storeCorrect(qint64 correct)
    {
        LifetimeStats lifetime { correct, correct, 1, clock->nowLocal() };
        store->setString(QStringLiteral("lifetime_stats"), QString::fromStdString(lifetime.toJson().dump()));
    }
};

TEST_F(StatsProviderTest, InitializeAppliesTheStartRulesThenLoadsAndNotifiesOnce)
{
    storeStreak(4, 2, 0, "2025-12"); // a missed day, and a new month brings a freeze to spend on it
    storeCorrect(30);
    storeCategory("history", 60, 50);
    waitForTask(stats->markMilestonesSeen({ QStringLiteral("first_quiz") }));
    waitForTask(stats->completeDailyChallenge(std::nullopt, true));
    // Completing the daily challenge also updates the streak, so the two-day gap is written again
    // before the provider starts.
    storeStreak(4, 2, 0, "2025-12");

    QSignalSpy loaded(&provider, &StatsProvider::loadedChanged);
    QSignalSpy totals(&provider, &StatsProvider::totalsChanged);
    QSignalSpy pending(&provider, &StatsProvider::pendingChanged);
    EXPECT_FALSE(provider.isLoaded());
    EXPECT_EQ(provider.currentTitle(), QStringLiteral("Curious Sprout"));
    waitForTask(provider.initialize());
    waitForTask(provider.initialize()); // once per start

    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(totals.count(), 1);
    EXPECT_EQ(pending.count(), 0) << "nothing is news at start-up";
    EXPECT_TRUE(provider.isLoaded());
    EXPECT_EQ(provider.streakData().currentStreak, 4);
    // None in stock, plus one for January, minus one spent on the missed 14 January, leaves zero.
    // The last play date moves from the 13th to the 14th to cover the gap, and the streak stays at
    // 4.
    EXPECT_EQ(provider.streakData().streakFreezes, 0);
    EXPECT_TRUE(provider.streakData().pendingFreezeToast);
    EXPECT_EQ(provider.streakData().lastPlayDate, midnight(-1));
    EXPECT_EQ(provider.streakData().lastMonthlyFreezeAwarded, QStringLiteral("2026-01"));
    EXPECT_EQ(provider.currentTitle(), QStringLiteral("Seedling Scholar"));
    EXPECT_TRUE(provider.isBadgeUnlocked(QStringLiteral("history")));
    EXPECT_TRUE(provider.isMilestoneSeen(QStringLiteral("first_quiz")));
    // Daily completion is stored apart from the streak. Restoring the streak record therefore
    // leaves the challenge done while the reminder below still says not played today.
    EXPECT_TRUE(provider.dailyCompletedToday());
    EXPECT_TRUE(provider.streakAtRisk());
    EXPECT_EQ(notifications->reminders, (QList<Reminder> { { 4, 0, false } }));
    // Nothing counts as newly earned at start-up.
    EXPECT_TRUE(provider.pendingBadgeUnlocksPeek().isEmpty());
    EXPECT_EQ(provider.consumeTitleUpgrade(), std::nullopt);
}

// 24 correct plus 2 makes 26, which passes the threshold of 25. The upgrade carries the title left
// behind, not the new one, and a refresh without a further change does not raise it again.
TEST_F(StatsProviderTest, TitleUpgradeIsReportedOnce)
{
    storeCorrect(24);
    waitForTask(provider.initialize());
    waitForTask(stats->updateLifetimeStats(2, 2));
    waitForTask(provider.refresh());
    EXPECT_EQ(provider.currentTitle(), QStringLiteral("Seedling Scholar"));
    EXPECT_EQ(provider.consumeTitleUpgrade(), QStringLiteral("Curious Sprout"));
    EXPECT_EQ(provider.consumeTitleUpgrade(), std::nullopt);
    waitForTask(provider.refresh());
    EXPECT_EQ(provider.consumeTitleUpgrade(), std::nullopt);
}

TEST_F(StatsProviderTest, ARefreshBeforeTheStartUpLoadShowsNothingFalse)
{
    storeCorrect(300);
    storeCategory("history", 80, 70);
    waitForTask(stats->markMilestonesSeen({ QStringLiteral("first_quiz"), QStringLiteral("q_100") }));
    // Had this compared against the empty state before loading, 300 correct answers and a category
    // at 70 of 80 would look freshly earned.
    waitForTask(provider.refresh()); // waits for the load it would otherwise race
    EXPECT_TRUE(provider.isLoaded());
    EXPECT_EQ(provider.consumeTitleUpgrade(), std::nullopt);
    EXPECT_TRUE(provider.consumePendingBadgeUnlocks().isEmpty());
    EXPECT_TRUE(provider.consumePendingMilestones().isEmpty());
    EXPECT_EQ(provider.currentTitle(), QStringLiteral("Tempeh Titan"));
}

TEST_F(StatsProviderTest, BadgesUnlockAtFiftyAnswersAndSeventyPercent)
{
    struct Case {
        const char *key;
        qint64 correctAtFifty;
        bool pending; // "Badge name" expected among the new unlocks
        bool unlocked;
    };
    // 35 of 50 is exactly 70% and unlocks, while 34 of 50 is 68% and does not. The plants row has
    // 80%, so it unlocks without a name to announce.
    const Case cases[] = {
        { "history", 35, true, true }, { "history", 34, false, false },
        { "plants", 40, false, true }, // no badge name: never pending
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.correctAtFifty);
        // Each case needs an empty store, and the fixture's provider still holds the old service,
        // so a local provider is built on the new one.
        store = PreferencesStore::inMemory();
        stats = std::make_shared<StatsService>(store, clock);
        StatsProvider p(notifications, stats, clock);
        // One answer short of fifty. For plants, 39 of 49 is already above 70%, so the answer
        // count alone keeps it locked.
        storeCategory(c.key, 49, c.correctAtFifty - 1);
        waitForTask(p.initialize());
        EXPECT_FALSE(p.isBadgeUnlocked(QString::fromLatin1(c.key)));
        storeCategory(c.key, 50, c.correctAtFifty);
        waitForTask(p.refresh());
        EXPECT_EQ(p.isBadgeUnlocked(QString::fromLatin1(c.key)), c.unlocked);
        EXPECT_EQ(
            p.pendingBadgeUnlocksPeek(), c.pending ? QStringList { QStringLiteral("History Buff") } : QStringList {});
        waitForTask(p.refresh()); // still pending, not added twice
        EXPECT_EQ(p.consumePendingBadgeUnlocks(),
            c.pending ? QStringList { QStringLiteral("History Buff") } : QStringList {});
        EXPECT_TRUE(p.pendingBadgeUnlocksPeek().isEmpty());
    }
    EXPECT_FALSE(provider.isBadgeUnlocked(QStringLiteral("nutrition")));
}

// A new milestone replaces the pending list instead of joining it. The dropped first_quiz still
// counts as seen, so later refreshes do not bring it back.
TEST_F(StatsProviderTest, ALaterMilestoneReplacesTheUnconsumedOne)
{
    waitForTask(provider.initialize());
    waitForTask(stats->updateLifetimeStats(5, 4));
    waitForTask(provider.refresh());
    EXPECT_EQ(provider.pendingMilestonesPeek(), QStringList { QStringLiteral("first_quiz") });
    waitForTask(stats->updateLifetimeStats(5, 5));
    waitForTask(provider.refresh(true));
    EXPECT_EQ(provider.pendingMilestonesPeek(), QStringList { QStringLiteral("first_perfect") });
    EXPECT_TRUE(provider.isMilestoneSeen(QStringLiteral("first_quiz")));
    EXPECT_TRUE(provider.isMilestoneSeen(QStringLiteral("first_perfect")));
    waitForTask(provider.refresh()); // nothing new: the pending list stays
    EXPECT_EQ(provider.consumePendingMilestones(), QStringList { QStringLiteral("first_perfect") });
    EXPECT_TRUE(provider.consumePendingMilestones().isEmpty());
}

TEST_F(StatsProviderTest, StreakAtRisk)
{
    struct Case {
        qint64 streak;
        int lastPlayDaysAgo;
        bool atRisk;
    };
    // A streak of zero has nothing to lose, and one played today is secure until tomorrow. Only
    // the last row has both a streak and no play today.
    const Case cases[] = { { 0, 1, false }, { 3, 0, false }, { 3, 1, true } };
    for (const Case c : cases) {
        SCOPED_TRACE(testing::Message() << c.streak << " " << c.lastPlayDaysAgo);
        storeStreak(c.streak, c.lastPlayDaysAgo);
        waitForTask(provider.refresh());
        EXPECT_EQ(provider.streakAtRisk(), c.atRisk);
        // The reminder is refreshed even when nothing is at risk. Neighbouring cases expect
        // different records, so a skipped call would leave a stale one here and fail.
        EXPECT_EQ(notifications->reminders.last(), (Reminder { c.streak, 0, c.lastPlayDaysAgo == 0 }));
    }
}

TEST_F(StatsProviderTest, DailyCompletionAndTheFreezeNotice)
{
    waitForTask(provider.initialize());
    QSignalSpy streakChanged(&provider, &StatsProvider::streakChanged);
    QSignalSpy dailyChanged(&provider, &StatsProvider::dailyChanged);
    QSignalSpy writes(stats.get(), &StatsService::changed);
    // With no notice pending, acknowledging must neither signal nor write to the store.
    waitForTask(provider.acknowledgeFreezeToast());
    EXPECT_EQ(streakChanged.count(), 0);
    EXPECT_EQ(writes.count(), 0);

    waitForTask(stats->completeDailyChallenge(std::nullopt, true));
    // The service already has the completion, but the provider shows its earlier copy until
    // refreshAfterPlay.
    EXPECT_FALSE(provider.dailyCompletedToday());
    waitForTask(provider.refreshAfterPlay());
    EXPECT_TRUE(provider.dailyCompletedToday());
    EXPECT_EQ(dailyChanged.count(), 1);
    EXPECT_EQ(streakChanged.count(), 1);
    EXPECT_EQ(provider.streakData().currentStreak, 1);
    EXPECT_EQ(notifications->reminders.last(), (Reminder { 1, 1, true })); // January's freeze

    storeStreak(5, 2, 1);
    // The start rules run once per provider, so a second one on the same service stands for an app
    // restart. Loading spends the single freeze on the missed day and raises the notice.
    StatsProvider restarted(notifications, stats, clock);
    waitForTask(restarted.initialize());
    ASSERT_TRUE(restarted.streakData().pendingFreezeToast);
    QSignalSpy restartedChanged(&restarted, &StatsProvider::streakChanged);
    waitForTask(restarted.acknowledgeFreezeToast());
    EXPECT_FALSE(restarted.streakData().pendingFreezeToast);
    // Reads back through the service to prove that the flag was cleared in the stored record and
    // not just in the provider's copy.
    EXPECT_FALSE(waitForTask(stats->getStreakData()).pendingFreezeToast);
    EXPECT_EQ(restartedChanged.count(), 1);
}

} // namespace

#include "support/qml_harness.h"

#include <QQmlContext>
#include <QQmlEngine>

namespace {

TEST_F(StatsProviderTest, QmlReadsTheRecordsAndFollowsChanges)
{
    storeCorrect(30);
    storeStreak(3, 0);
    QmlHarness harness;
    // Must be set before the QML loads, or the text binding would first evaluate against an
    // undefined name and leave a warning. The context does not take ownership; the fixture's
    // provider outlives the harness.
    harness.engine()->rootContext()->setContextProperty(QStringLiteral("statsProvider"), &provider);
    ASSERT_TRUE(harness.loadInline(R"(
import QtQuick
Text {
    objectName: "line"
    text: statsProvider.currentTitle + " " + statsProvider.streakData.currentStreak + " "
          + statsProvider.lifetimeStats.totalCorrect + " " + statsProvider.titleInfo.nextThreshold
}
)")) << harness.warnings().join('\n').toStdString();
    QObject *line = harness.find(QStringLiteral("line"));
    EXPECT_EQ(line->property("text").toString(), QStringLiteral("Curious Sprout 0 0 25"));
    waitForTask(provider.initialize());
    // Nothing touches the item between the two reads, so the new text proves that the change
    // signals re-evaluate the binding.
    EXPECT_EQ(line->property("text").toString(), QStringLiteral("Seedling Scholar 3 30 75"));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

} // namespace
