/*
 * Drives the home screen's state without any QML: fakes supply the play data, real services the
 * statistics, the quiz provider and the tabs. A test fills the fakes, calls an entry point such as
 * startLoads, refresh or afterQuiz, and spins the event loop until the values or signals show up.
 * The fakes also log their calls, which lets a test check what was read and in which order. Single
 * loads are awaited through the probe where the notifications of one load have to be told apart.
 */
#include "screens/home/home_screen_state.h"

#include "home_services.h"
#include "play_data_fakes.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

// Hands out the loads object behind a state, so that a test can await one load by itself instead
// of starting them all.
class HomeScreenProbe {
public:
    static HomeLoads &loads(HomeScreenState &state) { return *state.m_loads; }
};

namespace {

// A home screen state over the play data fakes and real services.
struct HomePage {
    // The state is given pointers into the services, so it is declared last: members are destroyed
    // in reverse order, and the state goes before what it points to.
    PlayDataFakes fakes;
    HomeServices services;
    HomeScreenState state;

    HomePage() { give(); }
    void give()
    {
        state.setDeps({
            .play = fakes.data(),
            .stats = &services.statsProvider,
            .feedback = &services.feedback,
            .quizProvider = &services.quizProvider,
            .analytics = &services.analytics,
            .tabs = &services.tabs,
        });
    }
};

} // namespace

// Both limits are inclusive and both must hold: 720 by 480 is a dashboard, one less on either side
// is not, and at 400 by 800 the height does not make up for the width.
TEST(HomeScreenState, DashboardFrom720By480)
{
    EXPECT_TRUE(HomeScreenState::usesDashboard(720, 480));
    EXPECT_TRUE(HomeScreenState::usesDashboard(1280, 720));
    EXPECT_FALSE(HomeScreenState::usesDashboard(719, 480));
    EXPECT_FALSE(HomeScreenState::usesDashboard(720, 479));
    EXPECT_FALSE(HomeScreenState::usesDashboard(400, 800));
}

TEST(HomeScreenState, LoadsFillEveryValue)
{
    HomePage page;
    PlayDataFakes &fakes = page.fakes;
    HomeScreenState &state = page.state;
    fakes.scores = {ScoreRecord{QStringLiteral("all"), 7, 10, fakes.clock->nowLocal()}};
    fakes.counts = {CategoryCount{QStringLiteral("nutrition"), 12}};
    // The bank holds questions 4 and 5, so the text "Question 5?" shows that the preview is looked
    // up by this id and is not just the first question.
    fakes.dailyId = 5;
    fakes.bank = {makeQuestion(4), makeQuestion(5)};
    fakes.weakIds = idsUpTo(3);
    state.startLoads();
    // Only the weak spots and the preview are waited for. The scores and category counts are read
    // straight after, so they have to be in by then.
    ASSERT_TRUE(spinUntil([&] { return state.weakSpotCount() == 3 && state.dailyPreview().has_value(); }));
    EXPECT_EQ(state.scores().size(), 1);
    EXPECT_EQ(state.categoryCounts().size(), 1);
    EXPECT_EQ(state.dailyPreviewText(), QStringLiteral("Question 5?"));
    EXPECT_EQ(state.scoreRows()->count(), 1);
    EXPECT_TRUE(fakes.calls.contains(QStringLiteral("weak 99")));
}

// A quiz with misses adds weak spots: the reload after it shows them
// without a pull to refresh.
TEST(HomeScreenState, AfterAQuizTheWeakSpotCountIsFresh)
{
    HomePage page;
    PlayDataFakes &fakes = page.fakes;
    HomeScreenState &state = page.state;
    state.startLoads();
    // A count of 0 looks the same before and after the load, so the test waits for the logged call
    // and then lets its result land.
    ASSERT_TRUE(spinUntil([&] { return fakes.calls.contains(QStringLiteral("weak 99")); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(state.weakSpotCount(), 0);
    // The data changes only after the first load is through, so the new values can reach the state
    // only by way of afterQuiz().
    fakes.weakIds = idsUpTo(3);
    fakes.scores = {ScoreRecord{QStringLiteral("all"), 7, 10, fakes.clock->nowLocal()}};
    state.afterQuiz();
    EXPECT_TRUE(spinUntil([&] { return state.weakSpotCount() == 3 && state.scores().size() == 1; }));
    // The statistics are read again too.
    EXPECT_TRUE(spinUntil([&] { return page.services.statsProvider.isLoaded(); }));
}

// The refresh lasts at least 900 ms; a failing step skips the rest and the
// indicator still ends.
TEST(HomeScreenState, RefreshRunsItsStepsInOrderAndAlwaysEnds)
{
    for (const bool failing : {false, true}) {
        HomePage page;
        PlayDataFakes &fakes = page.fakes;
        HomeScreenState &state = page.state;
        fakes.failing = failing;
        fakes.dailyId = 1;
        const auto clock = fakes.clock;
        // The start and the end are read from the same fake clock, so the 900 ms are measured in
        // its time and not in the test's own running time.
        const qint64 before = clock->monotonicMs();
        QSignalSpy finished(&state, &HomeScreenState::refreshFinished);
        state.refresh();
        EXPECT_TRUE(state.refreshing());
        ASSERT_TRUE(spinUntil([&] { return finished.size() == 1; }));
        EXPECT_FALSE(state.refreshing());
        EXPECT_EQ(finished.at(0).at(0).toBool(), !failing);
        EXPECT_GE(clock->monotonicMs() - before, 900);
        // The first step is the one that fails, so its call is the only one logged. The lists are
        // compared whole: an extra, repeated or swapped call fails as well.
        if (failing)
            EXPECT_EQ(fakes.calls, QStringList{QStringLiteral("scores")});
        else
            EXPECT_EQ(fakes.calls, (QStringList{QStringLiteral("scores"), QStringLiteral("counts"),
                                       QStringLiteral("sync"), QStringLiteral("daily"), QStringLiteral("bank"),
                                       QStringLiteral("weak 99")}));
    }
}

// No hero until the statistics are loaded; then it follows them.
TEST(HomeScreenState, HeroFollowsTheStatistics)
{
    HomePage page;
    HomeScreenState &state = page.state;
    EXPECT_FALSE(state.hero().loaded) << "no statistics, no hero";
    QSignalSpy hero(&state, &HomeScreenState::heroChanged);
    // Awaiting the load here means the signal and the hero can be checked without spinning.
    waitForTask(page.services.statsProvider.initialize());
    EXPECT_FALSE(hero.isEmpty());
    EXPECT_EQ(state.hero(), HomeHero::of(0, page.services.statsProvider.streakData()));

    hero.clear();
    // The write goes to the statistics service and the hero follows the provider, hence the
    // refresh after it. Thirty is past the 25 at which the card's next title, Seedling Scholar, is
    // reached.
    waitForTask(page.services.stats->updateLifetimeStats(30, 30));
    waitForTask(page.services.statsProvider.refresh());
    EXPECT_FALSE(hero.isEmpty());
    EXPECT_EQ(state.hero().title, QStringLiteral("Seedling Scholar"));
}

// The rows' ages come from the play data's clock; each load notifies only
// what it changed.
TEST(HomeScreenState, ScoreRowsAndTheirOwnNotifications)
{
    HomePage page;
    PlayDataFakes &fakes = page.fakes;
    HomeScreenState &state = page.state;
    const QDateTime now = fakes.clock->nowLocal();
    // Worked through: 9 of 10 gives "90%", 3 * 3600 seconds back gives "3h ago", and 120 seconds
    // back gives "2m ago".
    fakes.scores = {ScoreRecord{QStringLiteral("nutrition"), 9, 10, now.addSecs(-3 * 3600)},
                    ScoreRecord{QStringLiteral("all"), 2, 10, now.addSecs(-120)}};
    fakes.weakIds = idsUpTo(2);
    QSignalSpy weak(&state, &HomeScreenState::weakSpotCountChanged);
    QSignalSpy preview(&state, &HomeScreenState::dailyPreviewChanged);
    QSignalSpy latestCount(state.latestScoreRows(), &ValueListModelBase::countChanged);

    waitForTask(HomeScreenProbe::loads(state).loadScores());
    ASSERT_EQ(state.scoreRows()->count(), 2);
    EXPECT_EQ(state.scoreRows()->at(0), (ScoreRow{QStringLiteral("90%"), true, QStringLiteral("Nutrition: 9/10"),
                                                  QStringLiteral("3h ago")}));
    EXPECT_EQ(state.scoreRows()->at(1).timeAgo, QStringLiteral("2m ago"));
    // The latest row is the first record of the list, not the one with the youngest time: the
    // nutrition score is three hours old, the other one two minutes.
    ASSERT_EQ(state.latestScoreRows()->count(), 1);
    EXPECT_EQ(state.latestScoreRows()->at(0).title, QStringLiteral("Nutrition: 9/10"));
    EXPECT_EQ(latestCount.size(), 1);
    EXPECT_EQ(weak.size(), 0);

    // The first load takes the count from 0 to 2 and notifies; the second finds 2 again.
    waitForTask(HomeScreenProbe::loads(state).loadWeakSpotCount());
    waitForTask(HomeScreenProbe::loads(state).loadWeakSpotCount());
    EXPECT_EQ(weak.size(), 1) << "an unchanged count does not notify";
    EXPECT_EQ(preview.size(), 0);
}

// Nothing missed yet: the weak-spots tile says why instead of opening a quiz.
TEST(HomeScreenState, WeakSpotsWithNothingMissed)
{
    HomePage page;
    QSignalSpy ready(&page.state, &HomeScreenState::weakSpotsReady);
    QSignalSpy failed(&page.state, &HomeScreenState::weakSpotsFailed);
    page.state.startWeakSpots();
    ASSERT_TRUE(spinUntil([&] { return failed.size() == 1; }));
    // The signal carries the sentence itself, so a changed wording has to be changed here too.
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("You haven't missed any questions yet. Play a quiz first."));
    EXPECT_TRUE(ready.isEmpty());
}

// The preview opens the daily tab and the hero card the statistics tab.
TEST(HomeScreenState, PreviewAndHeroOpenTheirTabs)
{
    HomePage page;
    TabControllerService &tabs = page.services.tabs;
    page.state.openDaily();
    EXPECT_EQ(tabs.current(), TabIndex::daily);
    EXPECT_EQ(tabs.trigger(), QStringLiteral("programmatic"));
    page.state.openStats();
    EXPECT_EQ(tabs.current(), TabIndex::stats);
    EXPECT_EQ(tabs.trigger(), QStringLiteral("programmatic"));
}
