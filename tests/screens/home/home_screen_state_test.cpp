#include "screens/home/home_screen_state.h"

#include "support/question_fixtures.h"
#include "support/task_wait.h"
#include "support/test_util.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>

class HomeScreenProbe {
public:
    static QCoro::Task<> loadScores(HomeScreenState &state) { return state._loadScores(); }
    static QCoro::Task<> loadDailyPreview(HomeScreenState &state) { return state._loadDailyPreview(); }
    static QCoro::Task<> loadWeakSpotCount(HomeScreenState &state) { return state._loadWeakSpotCount(); }
};

namespace {

struct Fakes {
    QList<ScoreRecord> scores;
    CategoryCounts counts;
    std::optional<qint64> dailyId;
    QuestionPtr served;
    QList<QuestionPtr> bank;
    QList<qint64> weakIds;
    bool failing = false;
    QStringList calls;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();

    PlayData data()
    {
        PlayData d;
        d.clock = clock;
        d.getScores = [this]() -> QCoro::Task<QList<ScoreRecord>> {
            calls << QStringLiteral("scores");
            if (failing)
                throw std::runtime_error("scores unreadable");
            QList<ScoreRecord> copy = scores;
            co_return copy;
        };
        d.getCategoryCounts = [this]() -> QCoro::Task<CategoryCounts> {
            calls << QStringLiteral("counts");
            if (failing)
                throw std::runtime_error("bank unreadable");
            CategoryCounts copy = counts;
            co_return copy;
        };
        d.loadQuestions = [this]() -> QCoro::Task<QList<QuestionPtr>> {
            calls << QStringLiteral("bank");
            if (failing)
                throw std::runtime_error("bank unreadable");
            QList<QuestionPtr> copy = bank;
            co_return copy;
        };
        d.fetchDailyChallenge = [this]() -> QCoro::Task<std::optional<qint64>> {
            calls << QStringLiteral("daily");
            if (failing)
                throw std::runtime_error("offline");
            co_return dailyId;
        };
        d.dailyQuestion = [this]() { return served; };
        d.syncIfNewer = [this]() -> QCoro::Task<bool> {
            calls << QStringLiteral("sync");
            co_return false;
        };
        d.getWeakSpotIds = [this](int limit) -> QCoro::Task<QList<qint64>> {
            calls << QStringLiteral("weak %1").arg(limit);
            if (failing)
                throw std::runtime_error("stats unreadable");
            QList<qint64> copy = weakIds;
            co_return copy;
        };
        return d;
    }
};

QList<qint64> idsUpTo(int n)
{
    QList<qint64> ids;
    for (int i = 1; i <= n; ++i)
        ids << i;
    return ids;
}

} // namespace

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
    Fakes fakes;
    fakes.scores = {ScoreRecord{QStringLiteral("all"), 7, 10, fakes.clock->nowLocal()}};
    fakes.counts = {CategoryCount{QStringLiteral("nutrition"), 12}};
    fakes.dailyId = 5;
    fakes.bank = {makeQuestion(4), makeQuestion(5)};
    fakes.weakIds = idsUpTo(3);
    HomeScreenState state;
    state.setPlayData(fakes.data());
    state.startLoads();
    ASSERT_TRUE(spinUntil([&] { return state.weakSpotCount() == 3 && state.dailyPreview().has_value(); }));
    EXPECT_EQ(state.scores().size(), 1);
    EXPECT_EQ(state.categoryCounts().size(), 1);
    EXPECT_EQ(state.dailyPreviewText(), QStringLiteral("Question 5?"));
    EXPECT_EQ(state.scoreRows()->count(), 1);
    EXPECT_TRUE(fakes.calls.contains(QStringLiteral("weak 99")));
}

// Failing loads keep what they had; the preview falls back to none.
TEST(HomeScreenState, FailingLoadsKeepTheirValues)
{
    Fakes fakes;
    fakes.scores = {ScoreRecord{QStringLiteral("all"), 7, 10, fakes.clock->nowLocal()}};
    fakes.weakIds = idsUpTo(4);
    fakes.dailyId = 5;
    fakes.served = makeQuestion(5, {{"question", "Served?"}});
    HomeScreenState state;
    state.setPlayData(fakes.data());
    state.startLoads();
    ASSERT_TRUE(spinUntil([&] { return state.weakSpotCount() == 4 && state.dailyPreview().has_value(); }));
    EXPECT_EQ(state.dailyPreviewText(), QStringLiteral("Served?"));

    fakes.failing = true;
    fakes.calls.clear();
    state.startLoads();
    ASSERT_TRUE(spinUntil([&] { return fakes.calls.size() >= 4; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(state.scores().size(), 1);
    EXPECT_EQ(state.weakSpotCount(), 4);
    EXPECT_FALSE(state.dailyPreview().has_value()) << "any failure of the preview leaves none";
}

TEST(HomeScreenState, DailyPreviewFromTheBankOrNone)
{
    struct Case {
        std::optional<qint64> id;
        std::optional<QString> text;
    };
    for (const Case &c : {Case{7, QStringLiteral("Question 7?")}, Case{99, std::nullopt}, Case{std::nullopt, std::nullopt}}) {
        Fakes fakes;
        fakes.dailyId = c.id;
        fakes.served = makeQuestion(3);
        fakes.bank = {makeQuestion(6), makeQuestion(7)};
        HomeScreenState state;
        state.setPlayData(fakes.data());
        waitForTask(HomeScreenProbe::loadDailyPreview(state));
        EXPECT_EQ(state.dailyPreview(), c.text);
    }
}

// A quiz with misses adds weak spots: the reload after it shows them
// without a pull to refresh.
TEST(HomeScreenState, AfterAQuizTheWeakSpotCountIsFresh)
{
    Fakes fakes;
    HomeScreenState state;
    state.setPlayData(fakes.data());
    state.startLoads();
    ASSERT_TRUE(spinUntil([&] { return fakes.calls.contains(QStringLiteral("weak 99")); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(state.weakSpotCount(), 0);
    fakes.weakIds = idsUpTo(3);
    fakes.scores = {ScoreRecord{QStringLiteral("all"), 7, 10, fakes.clock->nowLocal()}};
    state.afterQuiz();
    EXPECT_TRUE(spinUntil([&] { return state.weakSpotCount() == 3 && state.scores().size() == 1; }));
}

TEST(HomeScreenState, WeakSpotBadgeStopsAt99)
{
    Fakes fakes;
    fakes.weakIds = idsUpTo(120);
    HomeScreenState state;
    state.setPlayData(fakes.data());
    waitForTask(HomeScreenProbe::loadWeakSpotCount(state));
    EXPECT_EQ(state.weakSpotCount(), 99);
}

// The refresh lasts at least 900 ms; a failing step skips the rest and the
// indicator still ends.
TEST(HomeScreenState, RefreshRunsItsStepsInOrderAndAlwaysEnds)
{
    for (const bool failing : {false, true}) {
        Fakes fakes;
        fakes.failing = failing;
        fakes.dailyId = 1;
        const auto clock = fakes.clock;
        const qint64 before = clock->monotonicMs();
        HomeScreenState state;
        state.setPlayData(fakes.data());
        QSignalSpy finished(&state, &HomeScreenState::refreshFinished);
        state.refresh();
        EXPECT_TRUE(state.refreshing());
        ASSERT_TRUE(spinUntil([&] { return finished.size() == 1; }));
        EXPECT_FALSE(state.refreshing());
        EXPECT_EQ(finished.at(0).at(0).toBool(), !failing);
        EXPECT_GE(clock->monotonicMs() - before, 900);
        if (failing)
            EXPECT_EQ(fakes.calls, QStringList{QStringLiteral("scores")});
        else
            EXPECT_EQ(fakes.calls, (QStringList{QStringLiteral("scores"), QStringLiteral("counts"),
                                       QStringLiteral("sync"), QStringLiteral("daily"), QStringLiteral("bank"),
                                       QStringLiteral("weak 99")}));
    }
}

TEST(HomeScreenState, FreezeNoticeText)
{
    StreakData streak;
    EXPECT_TRUE(HomeScreenState::freezeToastText(streak).isEmpty());
    streak.pendingFreezeToast = true;
    EXPECT_EQ(HomeScreenState::freezeToastText(streak),
              QStringLiteral("We protected your streak with a free freeze. Keep going!"));
    streak.currentStreak = 1;
    EXPECT_EQ(HomeScreenState::freezeToastText(streak),
              QStringLiteral("We protected your 1-day streak. Pick up where you left off!"));
}

TEST(HomeScreenState, HeroTitleProgressAndStreak)
{
    StreakData streak;
    HomeHero hero = HomeScreenState::heroFor(0, streak);
    EXPECT_TRUE(hero.loaded);
    EXPECT_EQ(hero.title, QStringLiteral("Curious Sprout"));
    EXPECT_EQ(hero.progress, 0.0);
    EXPECT_EQ(hero.nextText, QStringLiteral("→ Seedling Scholar"));
    EXPECT_EQ(hero.countText, QStringLiteral("0 / 25"));
    EXPECT_EQ(hero.streakLabel, QStringLiteral("No streak"));

    streak.currentStreak = 1;
    EXPECT_EQ(HomeScreenState::heroFor(0, streak).streakLabel, QStringLiteral("1 day"));
    streak.currentStreak = 7;
    EXPECT_EQ(HomeScreenState::heroFor(0, streak).streakLabel, QStringLiteral("7 days"));

    hero = HomeScreenState::heroFor(1000000, streak);
    EXPECT_EQ(hero.progress, 1.0);
    EXPECT_EQ(hero.nextText, QStringLiteral("Max rank reached"));
    EXPECT_TRUE(hero.countText.isEmpty());
    EXPECT_FALSE(HomeScreenState().hero().loaded) << "no statistics, no hero";
}

// The rows' ages come from the play data's clock; each load notifies only
// what it changed.
TEST(HomeScreenState, ScoreRowsAndTheirOwnNotifications)
{
    Fakes fakes;
    const QDateTime now = fakes.clock->nowLocal();
    fakes.scores = {ScoreRecord{QStringLiteral("nutrition"), 9, 10, now.addSecs(-3 * 3600)},
                    ScoreRecord{QStringLiteral("all"), 2, 10, now.addSecs(-120)}};
    fakes.weakIds = idsUpTo(2);
    HomeScreenState state;
    state.setPlayData(fakes.data());
    QSignalSpy weak(&state, &HomeScreenState::weakSpotCountChanged);
    QSignalSpy preview(&state, &HomeScreenState::dailyPreviewChanged);
    QSignalSpy latestCount(state.latestScoreRows(), &ValueListModelBase::countChanged);

    waitForTask(HomeScreenProbe::loadScores(state));
    ASSERT_EQ(state.scoreRows()->count(), 2);
    EXPECT_EQ(state.scoreRows()->at(0), (ScoreRow{QStringLiteral("90%"), true, QStringLiteral("Nutrition: 9/10"),
                                                  QStringLiteral("3h ago")}));
    EXPECT_EQ(state.scoreRows()->at(1).timeAgo, QStringLiteral("2m ago"));
    ASSERT_EQ(state.latestScoreRows()->count(), 1);
    EXPECT_EQ(state.latestScoreRows()->at(0).title, QStringLiteral("Nutrition: 9/10"));
    EXPECT_EQ(latestCount.size(), 1);
    EXPECT_EQ(weak.size(), 0);

    waitForTask(HomeScreenProbe::loadWeakSpotCount(state));
    waitForTask(HomeScreenProbe::loadWeakSpotCount(state));
    EXPECT_EQ(weak.size(), 1) << "an unchanged count does not notify";
    EXPECT_EQ(preview.size(), 0);
}
