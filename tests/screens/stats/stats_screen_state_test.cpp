#include "screens/stats/stats_screen_state.h"

#include "services/progress/stats_service.h"
#include "services/storage/preferences_store.h"
#include "support/task_wait.h"

#include <gtest/gtest.h>

namespace {

class StatsScreenStateTest : public ::testing::Test {
protected:
    std::shared_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    std::shared_ptr<FakeClock> clock
        = std::make_shared<FakeClock>(QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC));
    std::shared_ptr<StatsService> stats = std::make_shared<StatsService>(store, clock);
    std::shared_ptr<NotificationService> notifications = std::make_shared<NotificationService>(store);

    void storeCategory(const char *key, qint64 answered, qint64 correct)
    {
        CategoryStats current = waitForTask(stats->getCategoryStats());
        current[QString::fromLatin1(key)] = CategoryRecord{answered, correct};
        store->setString(QStringLiteral("category_stats"), QString::fromStdString(current.toJson().dump()));
    }
    void storeStreak(qint64 current, qint64 longest)
    {
        StreakData data;
        data.currentStreak = current;
        data.longestStreak = longest;
        data.lastPlayDate = clock->nowLocal();
        data.lastMonthlyFreezeAwarded = QStringLiteral("2026-01");
        store->setString(QStringLiteral("streak_data"), QString::fromStdString(data.toJson().dump()));
    }
    static QVariantMap row(const StatsScreenState &state, const QString &key)
    {
        for (const QVariant &item : state.categoryRows()) {
            if (item.toMap().value(QStringLiteral("key")).toString() == key)
                return item.toMap();
        }
        return {};
    }
};

TEST_F(StatsScreenStateTest, ANewPlayerSeesZeros)
{
    StatsProvider provider(notifications, stats, clock);
    waitForTask(provider.initialize());
    StatsScreenState state;
    state.setStats(&provider);
    QStringList values;
    for (const QVariant &card : state.statCards())
        values << card.toMap().value(QStringLiteral("value")).toString();
    EXPECT_EQ(values, (QStringList{"0", "--", "0 days", "0 days"}));
    ASSERT_EQ(state.categoryRows().size(), 8);
    for (const QVariant &item : state.categoryRows()) {
        const QVariantMap map = item.toMap();
        EXPECT_EQ(map.value("accuracy").toString(), QStringLiteral("--"));
        EXPECT_EQ(map.value("count").toString(), QStringLiteral("0 / 50 Qs"));
        EXPECT_FALSE(map.value("unlocked").toBool());
    }
    ASSERT_EQ(state.milestones().size(), 7);
    for (const QVariant &chip : state.milestones())
        EXPECT_FALSE(chip.toMap().value("achieved").toBool());
    EXPECT_TRUE(state.hasNextTitle());
    EXPECT_TRUE(state.nextTitleLine().startsWith(state.title() + QStringLiteral("  →  ")));
}

TEST_F(StatsScreenStateTest, SeededHistoryGivesTheNumbersAndBadges)
{
    waitForTask(stats->updateLifetimeStats(8, 7));
    storeStreak(1, 5);
    storeCategory("nutrition", 49, 49);
    storeCategory("environment", 50, 35);
    storeCategory("history", 120, 60);
    waitForTask(stats->markMilestonesSeen({QStringLiteral("first_quiz")}));
    StatsProvider provider(notifications, stats, clock);
    waitForTask(provider.initialize());
    StatsScreenState state;
    state.setStats(&provider);

    QStringList values;
    for (const QVariant &card : state.statCards())
        values << card.toMap().value(QStringLiteral("value")).toString();
    // 7 of 8 is 87.5%: halves go up.
    EXPECT_EQ(values, (QStringList{"8", "88%", "1 day", "5 days"}));

    EXPECT_FALSE(row(state, "nutrition").value("unlocked").toBool());
    EXPECT_DOUBLE_EQ(row(state, "nutrition").value("progress").toDouble(), 49.0 / 50.0);
    EXPECT_TRUE(row(state, "environment").value("unlocked").toBool());
    EXPECT_EQ(row(state, "environment").value("accuracy").toString(), QStringLiteral("70%"));
    EXPECT_EQ(row(state, "history").value("count").toString(), QStringLiteral("120 / 50 Qs"));
    EXPECT_DOUBLE_EQ(row(state, "history").value("progress").toDouble(), 1.0);
    EXPECT_FALSE(row(state, "history").value("unlocked").toBool());
    EXPECT_TRUE(state.milestones().first().toMap().value("achieved").toBool());
    EXPECT_EQ(state.titleProgressText(),
              QStringLiteral("7 / %1 correct to next rank").arg(StatsService::getTitleInfo(7).nextThresholdOrZero()));
}

TEST_F(StatsScreenStateTest, TheTopTitleHasNoWayOn)
{
    const TitleInfo top = StatsService::titleLadder().last();
    waitForTask(stats->updateLifetimeStats(top.threshold + 10, top.threshold + 10));
    StatsProvider provider(notifications, stats, clock);
    waitForTask(provider.initialize());
    StatsScreenState state;
    state.setStats(&provider);
    EXPECT_EQ(state.title(), top.title);
    EXPECT_FALSE(state.hasNextTitle());
    EXPECT_TRUE(state.nextTitleLine().isEmpty());
    EXPECT_TRUE(state.titleProgressText().isEmpty());
}

TEST(StatsScreenStateText, DaysAndAccuracy)
{
    EXPECT_EQ(StatsScreenState::daysText(0), QStringLiteral("0 days"));
    EXPECT_EQ(StatsScreenState::daysText(1), QStringLiteral("1 day"));
    EXPECT_EQ(StatsScreenState::daysText(2), QStringLiteral("2 days"));
    EXPECT_EQ(StatsScreenState::accuracyText(0, 0), QStringLiteral("--"));
    EXPECT_EQ(StatsScreenState::accuracyText(1, 3), QStringLiteral("33%"));
    EXPECT_EQ(StatsScreenState::accuracyText(2, 3), QStringLiteral("67%"));
    EXPECT_EQ(StatsScreenState::accuracyText(1, 200), QStringLiteral("1%")); // 0.5 goes up
}

} // namespace
