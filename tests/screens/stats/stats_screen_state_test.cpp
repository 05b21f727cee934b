/*
 * Checks how StatsScreenState turns a StatsProvider's figures into cards, category rows, milestone
 * chips and title texts, without loading any QML. Tests on the fixture seed history through the
 * service or as JSON written straight to the in-memory store, then build a provider over that same
 * service and hand it to the state. Seeding has to come before provider.initialize(), which loads
 * the history; the state may be given the provider before or after that call. The last test covers
 * the static text helpers alone.
 */
#include "screens/stats/stats_screen_state.h"

#include "services/progress/stats_service.h"
#include "services/storage/preferences_store.h"
#include "support/task_wait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Members are built in the order declared, so the store and clock must stay above the services
// that take them. gtest makes a new fixture for each test, so no history carries over.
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
        // Changes one key in the map read back and writes the whole map again, so categories
        // stored by earlier calls stay; a repeated key is replaced.
        current[QString::fromLatin1(key)] = CategoryRecord{answered, correct};
        store->setString(QStringLiteral("category_stats"), QString::fromStdString(current.toJson().dump()));
    }
    void storeStreak(qint64 current, qint64 longest)
    {
        StreakData data;
        data.currentStreak = current;
        data.longestStreak = longest;
        data.lastPlayDate = clock->nowLocal();
        // Has to name the same month as the fixture's clock, so that this month's freeze reads as
        // already awarded.
        data.lastMonthlyFreezeAwarded = QStringLiteral("2026-01");
        store->setString(QStringLiteral("streak_data"), QString::fromStdString(data.toJson().dump()));
    }
    static CategoryMastery row(StatsScreenState &state, const QString &key)
    {
        for (const CategoryMastery &item : state.categoryRows()->items()) {
            if (item.key == key)
                return item;
        }
        // An unknown key gives a default row, not a failure; the checks on text and progress show
        // that a row was really found.
        return {};
    }
    static QStringList cardValues(StatsScreenState &state)
    {
        QStringList values;
        for (const StatCard &card : state.statCards()->items())
            values << card.value;
        return values;
    }
};

TEST_F(StatsScreenStateTest, ANewPlayerSeesZeros)
{
    StatsProvider provider(notifications, stats, clock);
    waitForTask(provider.initialize());
    StatsScreenState state;
    // The provider is already loaded here, so the state must fill itself from what it holds,
    // without waiting for a change notice.
    state.setDeps({.stats = &provider});
    EXPECT_EQ(cardValues(state), (QStringList{"0", "--", "0 days", "0 days"}));
    ASSERT_EQ(state.categoryRows()->count(), 8);
    for (const CategoryMastery &item : state.categoryRows()->items()) {
        EXPECT_EQ(item.accuracy, QStringLiteral("--"));
        EXPECT_EQ(item.count, QStringLiteral("0 / 50 Qs"));
        EXPECT_FALSE(item.unlocked);
    }
    ASSERT_EQ(state.milestones()->count(), 7);
    for (const MilestoneChip &chip : state.milestones()->items())
        EXPECT_FALSE(chip.achieved);
    EXPECT_TRUE(state.hasNextTitle());
    EXPECT_TRUE(state.nextTitleLine().startsWith(state.title() + QStringLiteral("  →  ")));
}

TEST_F(StatsScreenStateTest, SeededHistoryGivesTheNumbersAndBadges)
{
    waitForTask(stats->updateLifetimeStats(8, 7));
    storeStreak(1, 5);
    // Unlocking takes both enough answers and enough accuracy: 49 of 49 is one answer short of 50,
    // 35 of 50 gives 70% and unlocks, and 60 of 120 has the answers but only 50%.
    storeCategory("nutrition", 49, 49);
    storeCategory("environment", 50, 35);
    storeCategory("history", 120, 60);
    waitForTask(stats->markMilestonesSeen({QStringLiteral("first_quiz")}));
    StatsProvider provider(notifications, stats, clock);
    // Set before the load: the rows follow the provider in place.
    StatsScreenState state;
    state.setDeps({.stats = &provider});
    // The spies start after setDeps, so they count only what initialize causes.
    QSignalSpy resets(state.categoryRows(), &QAbstractItemModel::modelReset);
    QSignalSpy titles(&state, &StatsScreenState::titleChanged);
    waitForTask(provider.initialize());
    // A model reset would make a view rebuild its delegates, so the rows have to be updated
    // without one.
    EXPECT_EQ(resets.size(), 0);
    EXPECT_GE(titles.size(), 1);

    // 7 of 8 is 87.5%: halves go up.
    EXPECT_EQ(cardValues(state), (QStringList{"8", "88%", "1 day", "5 days"}));

    EXPECT_FALSE(row(state, "nutrition").unlocked);
    EXPECT_DOUBLE_EQ(row(state, "nutrition").progress, 49.0 / 50.0);
    EXPECT_TRUE(row(state, "environment").unlocked);
    EXPECT_EQ(row(state, "environment").accuracy, QStringLiteral("70%"));
    EXPECT_EQ(row(state, "history").count, QStringLiteral("120 / 50 Qs"));
    // 120 / 50 would be 2.4; progress stops at 1.0 while the count text still shows all 120.
    EXPECT_DOUBLE_EQ(row(state, "history").progress, 1.0);
    EXPECT_FALSE(row(state, "history").unlocked);
    EXPECT_TRUE(state.milestones()->at(0).achieved);
    // Each row and chip names its art; the badge art follows the lock, and a
    // milestone not reached is a grey silhouette of its art.
    EXPECT_EQ(row(state, "nutrition").art, QStringLiteral("assets/award_badges/nutrition_nerd_locked.svg"));
    EXPECT_EQ(row(state, "environment").art, QStringLiteral("assets/award_badges/eco_warrior_unlocked.svg"));
    EXPECT_EQ(state.milestones()->at(0).art, QStringLiteral("assets/award_badges/milestone_footprint.svg"));
    EXPECT_EQ(state.milestones()->at(0).tint.alpha(), 0);
    EXPECT_EQ(state.milestones()->at(1).tint, QColor::fromRgba(0xFF4A5568));
    EXPECT_EQ(state.titleArt(), QStringLiteral("assets/award_badges/curious_sprout.svg"));
    EXPECT_EQ(state.titleAnimation(), QStringLiteral("assets/award_badges/curious_sprout.json"));
    // Rank progress counts the 7 correct answers, not the 8 given. The threshold comes from the
    // service, so a changed ladder does not break this check.
    EXPECT_EQ(state.titleProgressText(),
              QStringLiteral("7 / %1 correct to next rank").arg(StatsService::getTitleInfo(7).nextThresholdOrZero()));
}

TEST_F(StatsScreenStateTest, TheTopTitleHasNoWayOn)
{
    // Taken from the ladder's end, so the test still holds when a higher title is added.
    const TitleInfo top = StatsService::titleLadder().last();
    waitForTask(stats->updateLifetimeStats(top.threshold + 10, top.threshold + 10));
    StatsProvider provider(notifications, stats, clock);
    waitForTask(provider.initialize());
    StatsScreenState state;
    state.setDeps({.stats = &provider});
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
    // With nothing answered there is no ratio to show, so dashes stand in for a division by zero.
    EXPECT_EQ(StatsScreenState::accuracyText(0, 0), QStringLiteral("--"));
    EXPECT_EQ(StatsScreenState::accuracyText(1, 3), QStringLiteral("33%"));
    EXPECT_EQ(StatsScreenState::accuracyText(2, 3), QStringLiteral("67%"));
    EXPECT_EQ(StatsScreenState::accuracyText(1, 200), QStringLiteral("1%")); // 0.5 goes up
}

} // namespace
