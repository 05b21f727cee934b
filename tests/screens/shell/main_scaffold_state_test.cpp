/*
 * Checks the state behind the main scaffold: the streak badge, the switching of tabs with its
 * analytics, and the page title. A fixture writes a streak record to an in-memory store, loads it
 * through the statistics provider, and gives the state pointers to the tabs, the provider and the
 * analytics link. The tests then act through the state or the tab controller and read both back,
 * with a recording sink to show what was logged.
 */
#include "screens/shell/main_scaffold_state.h"
#include "utils/random_source.h"

#include "models/progress/progress_records.h"
#include "services/storage/preferences_store.h"
#include "support/analytics_fixtures.h"
#include "support/task_wait.h"
#include "utils/clock.h"
#include "utils/local_time.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

struct Scaffold {
    std::shared_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    // Noon on a fixed day: "today" does not move under the test.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<RecordingAnalyticsSink> sink = std::make_shared<RecordingAnalyticsSink>();
    std::shared_ptr<AnalyticsService> analytics =
        waitForTask(AnalyticsService::create({.preferences = store, .sink = sink, .clock = clock, .random = RandomSource::secure()}));
    AnalyticsLink link{analytics};
    TabControllerService tabs;
    std::shared_ptr<StatsService> stats = std::make_shared<StatsService>(store, clock);
    std::shared_ptr<StatsProvider> provider;
    // Holds raw pointers to the tabs, the provider and the link, so it stays declared after them
    // and is destroyed first.
    MainScaffoldState state;

    // A player whose streak of `days` includes today.
    explicit Scaffold(qint64 days = 0)
    {
        StreakData data;
        data.currentStreak = days;
        data.longestStreak = days;
        const QDate today = clock->nowLocal().date();
        data.lastPlayDate = LocalZone::of(*clock).at(today);
        data.lastMonthlyFreezeAwarded = today.toString(QStringLiteral("yyyy-MM"));
        // Stored before the provider is made and initialised, so its first load finds the record.
        // The default of 0 days still writes one, dated today.
        store->setString(QStringLiteral("streak_data"), QString::fromStdString(data.toJson().dump()));
        provider = std::make_shared<StatsProvider>(std::make_shared<NotificationService>(store), stats, clock);
        waitForTask(provider->initialize());
        state.setDeps({.tabs = &tabs, .stats = provider.get(), .analytics = &link});
    }
};

} // namespace

TEST(MainScaffoldState, TheStreakBadgeAndItsLabelShowFromThreeDays)
{
    // 2 and 3 stand on either side of the threshold; below it the label is empty as well as the
    // badge hidden.
    struct Case {
        qint64 streak;
        bool visible;
        const char *label;
    } cases[] = {{0, false, ""}, {2, false, ""}, {3, true, "3-day streak"}, {5, true, "5-day streak"}};
    for (const Case &c : cases) {
        Scaffold scaffold(c.streak);
        EXPECT_EQ(scaffold.state.streak(), c.streak);
        EXPECT_EQ(scaffold.state.badgeVisible(), c.visible) << c.streak;
        EXPECT_EQ(scaffold.state.streakLabel(), QString::fromLatin1(c.label));
        EXPECT_FALSE(scaffold.state.badgeHighlighted()) << "played today: not at risk";
    }
}

TEST(MainScaffoldState, ChoosingADestinationSwitchesAndLogsOnlyARealChange)
{
    Scaffold scaffold;
    scaffold.state.chooseDestination(1);
    EXPECT_EQ(scaffold.tabs.current(), TabIndex::discover);
    // The event reaches the sink some time after the tab has changed, so the count is waited for.
    ASSERT_TRUE(spinUntil([&] { return scaffold.sink->named(QStringLiteral("tab_selected")).size() == 1; }));
    const RecordedEvent event = scaffold.sink->named(QStringLiteral("tab_selected")).first();
    EXPECT_EQ(event.value(QStringLiteral("from_tab")), QVariant(QStringLiteral("home")));
    EXPECT_EQ(event.value(QStringLiteral("to_tab")), QVariant(QStringLiteral("discover")));
    EXPECT_EQ(event.value(QStringLiteral("trigger")), QVariant(QStringLiteral("tap")));

    // The selected destination and positions off the bar do nothing.
    scaffold.state.chooseDestination(1);
    // The bar's positions run from 0 to 3, so 4 is the first one past its end.
    scaffold.state.chooseDestination(4);
    scaffold.state.chooseDestination(-1);
    EXPECT_EQ(scaffold.tabs.current(), TabIndex::discover);

    // "Play" while the Daily tab shows goes home, from "daily".
    scaffold.tabs.goTo(TabIndex::daily, QStringLiteral("programmatic"));
    EXPECT_EQ(scaffold.tabs.selectedDestination(), 0);
    scaffold.state.chooseDestination(0);
    EXPECT_EQ(scaffold.tabs.current(), TabIndex::home);
    // The second event also proves the silence before it: the three ignored choices and the
    // programmatic move to the Daily tab added nothing to the count.
    ASSERT_TRUE(spinUntil([&] { return scaffold.sink->named(QStringLiteral("tab_selected")).size() == 2; }));
    const RecordedEvent back = scaffold.sink->named(QStringLiteral("tab_selected")).last();
    EXPECT_EQ(back.value(QStringLiteral("from_tab")), QVariant(QStringLiteral("daily")));
    EXPECT_EQ(back.value(QStringLiteral("to_tab")), QVariant(QStringLiteral("home")));
}

TEST(MainScaffoldState, ThePageFollowsTheTabAndPlayShowsHome)
{
    Scaffold scaffold;
    struct Case {
        TabIndex::Value tab;
        const char *title;
        bool you;
    } cases[] = {{TabIndex::daily, "Daily", false}, {TabIndex::play, "Play", false}, {TabIndex::stats, "Your Stats", false},
                 {TabIndex::events, "Community", false}, {TabIndex::discover, "Discover", false},
                 {TabIndex::you, "You", true}, {TabIndex::home, "Play", false}};
    for (const Case &c : cases) {
        scaffold.tabs.goTo(c.tab);
        EXPECT_EQ(scaffold.state.pageTitle(), QString::fromLatin1(c.title));
        EXPECT_EQ(scaffold.state.showsYouTab(), c.you);
    }
    // The loop ends on home, so this is a real move to the play tab, which shares destination 0
    // with home.
    scaffold.tabs.goTo(TabIndex::play);
    EXPECT_EQ(scaffold.tabs.selectedDestination(), 0);
}
