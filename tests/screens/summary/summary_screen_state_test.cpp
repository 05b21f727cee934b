/*
 * Plays quizzes through the quiz and stats providers, opens a SummaryScreenState on them and
 * checks what the page makes of the result: score, medal, phrase, celebration, logged events and
 * copied text. A test calls play(), which saves the round and refreshes the stats, and then
 * open(), which hands over the providers and starts the page. The order matters, because the page
 * takes the pending news as it starts. No QML is loaded, so the page is reached through its
 * properties, methods and signals alone.
 */
#include "screens/summary/summary_screen_state.h"
#include "utils/random_source.h"
#include "utils/clock.h"

#include "message_channel.h"
#include "providers/quiz_provider.h"
#include "providers/stats_provider.h"
#include "links/analytics_link.h"
#include "services/shell/feedback_service.h"
#include "services/shell/notification_service.h"
#include "services/storage/asset_store.h"
#include "services/storage/preferences_store.h"
#include "support/analytics_fixtures.h"
#include "support/question_fixtures.h"
#include "support/task_wait.h"
#include "support/test_util.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A summary over real providers with an in-memory store, after a quiz of
// `answers` (true: answered right) was played and saved.
struct Summary {
    // Members are initialised in this order, so the store, assets, clock and sink have to stand
    // above the services built from them.
    std::shared_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    std::shared_ptr<AssetStore> assets = AssetStore::inMemory({});
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<QuestionService> questions
        = std::make_shared<QuestionService>(assets, store, clock, std::make_shared<SeededRandom>(3));
    std::shared_ptr<ScoreService> scores = std::make_shared<ScoreService>(store, clock);
    std::shared_ptr<StatsService> stats = std::make_shared<StatsService>(store, clock);
    std::shared_ptr<RecordingAnalyticsSink> sink = std::make_shared<RecordingAnalyticsSink>();
    std::shared_ptr<AnalyticsService> analyticsService
        = waitForTask(AnalyticsService::create({.preferences = store, .sink = sink, .clock = clock, .random = RandomSource::secure()}));
    AnalyticsLink analytics{analyticsService};
    std::unique_ptr<QuizProvider> provider;
    StatsProvider statsProvider{std::make_shared<NotificationService>(store), stats, clock};

    // A value above 0 seeds the lifetime record; 0 leaves the store without one, as for a new
    // player.
    explicit Summary(qint64 lifetimeCorrectBefore = 0)
    {
        OrderedJson array = OrderedJson::array();
        for (qint64 id = 1; id <= 12; ++id)
            array.push_back(questionJson(id, {{"category", "history"}}));
        assets->put(QStringLiteral("assets/questions.json"), jsonBytes(array));
        provider = std::make_unique<QuizProvider>(questions, scores, stats, QList<qint64>{}, clock,
                                                  std::make_shared<SeededRandom>(5));
        if (lifetimeCorrectBefore > 0) {
            LifetimeStats lifetime{lifetimeCorrectBefore, lifetimeCorrectBefore, 1, clock->nowLocal()};
            store->setString(QStringLiteral("lifetime_stats"), QString::fromStdString(lifetime.toJson().dump()));
        }
        // Comes last: the provider has to load after the record above is written, or the seeded
        // total would not count.
        waitForTask(statsProvider.initialize());
    }

    // Plays one whole round and leaves its news pending in statsProvider for open() to take. Each
    // answer is followed by nextQuestion(), so the last call moves past the final question. An
    // empty list would count as perfect, since it contains no false.
    void play(const QList<bool> &answers)
    {
        waitForTask(provider->startQuiz(QStringLiteral("history"), int(answers.size())));
        for (bool right : answers) {
            provider->answer(answerTo(*provider->state()->currentQuestion(), right));
            provider->nextQuestion();
        }
        // The score is saved before the refresh, so that the refreshed stats include this round.
        waitForTask(provider->saveScore());
        const bool perfect = !answers.contains(false);
        waitForTask(statsProvider.refresh(perfect));
    }

    // Properties are set before start(), which works from them. The page gets plain pointers into
    // this object, so a Summary has to outlive the page it opened; the tests declare it first.
    std::unique_ptr<SummaryScreenState> open()
    {
        auto page = std::make_unique<SummaryScreenState>();
        page->setProperty("quizProvider", QVariant::fromValue(provider.get()));
        page->setProperty("statsProvider", QVariant::fromValue(&statsProvider));
        page->setProperty("analytics", QVariant::fromValue(&analytics));
        page->start();
        return page;
    }
    QList<RecordedEvent> events(const char *name) const { return sink->named(QString::fromLatin1(name)); }
};

} // namespace

TEST(SummaryScreenState, MedalBandsAndPercentRounding)
{
    struct Case {
        int percent;
        const char *medal;
        const char *phrase;
    };
    // Both edges of the bands are listed, so a limit moved by one fails: 90 is silver but 89
    // bronze, 80 is bronze but 79 has no medal. Below 80 the medal text stays empty and only the
    // phrase still changes, at 70 and 40.
    const Case cases[] = {
        {100, "Gold!", "Perfect! You're a vegan genius!"},
        {99, "Silver!", "So close to perfection!"},
        {90, "Silver!", "So close to perfection!"},
        {89, "Bronze!", "Impressive knowledge!"},
        {80, "Bronze!", "Impressive knowledge!"},
        {79, "", "Great job! Keep learning!"},
        {70, "", "Great job! Keep learning!"},
        {69, "", "Not bad! There's more to discover."},
        {40, "", "Not bad! There's more to discover."},
        {39, "", "Keep going! Every round makes you smarter."},
        {0, "", "Keep going! Every round makes you smarter."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.percent);
        const auto band = SummaryScreenState::bandFor(c.percent);
        EXPECT_EQ(band.medal, QString::fromUtf8(c.medal));
        EXPECT_EQ(band.phrase, QString::fromUtf8(c.phrase));
    }
    EXPECT_EQ(SummaryScreenState::bandFor(100).color, QColor(QStringLiteral("#FFD700")));
    EXPECT_EQ(SummaryScreenState::bandFor(95).color, QColor(QStringLiteral("#C0C0C0")));
    EXPECT_EQ(SummaryScreenState::bandFor(85).color, QColor(QStringLiteral("#CD7F32")));

    // 2 of 3 is 66.67: 67 percent; 9 of 10: silver; no quiz: 0 of 0, the lowest band.
    Summary twoOfThree;
    twoOfThree.play({true, false, true});
    auto page = twoOfThree.open();
    // Truncation would give 66. Both values lie in the 40 to 69 band, so the phrase alone would
    // not show the difference.
    EXPECT_EQ(page->percent(), 67);
    EXPECT_EQ(page->phrase(), QStringLiteral("Not bad! There's more to discover."));
    EXPECT_FALSE(page->perfect());

    // No round is played, so the provider has no quiz to show. A total of 0 must not be divided
    // by, and 0 of 0 right must not pass as perfect.
    Summary empty;
    auto none = empty.open();
    EXPECT_EQ(none->score(), 0);
    EXPECT_EQ(none->total(), 0);
    EXPECT_EQ(none->percent(), 0);
    EXPECT_FALSE(none->perfect());
    EXPECT_EQ(none->phrase(), QStringLiteral("Keep going! Every round makes you smarter."));
}

// The news is taken once, when the page starts; a later layout (start again,
// a notification of the provider) keeps it and logs nothing more.
TEST(SummaryScreenState, TheNewsIsTakenOnceAndKept)
{
    Summary s(24); // two right answers lift "Curious Sprout" to "Seedling Scholar"
    s.play({true, true});
    auto page = s.open();
    EXPECT_TRUE(page->rankUp());
    EXPECT_EQ(page->previousTitle(), QStringLiteral("Curious Sprout"));
    EXPECT_EQ(page->title(), QStringLiteral("Seedling Scholar"));
    // The round is perfect too, but the new rank wins the cue.
    EXPECT_EQ(page->celebrationCue(), SummaryScreenState::RankUp);
    EXPECT_TRUE(page->isPositivePeak());
    const QList<SummaryMilestone> milestones = page->milestones()->items();
    // Nothing is left in the provider for anyone else.
    EXPECT_TRUE(s.statsProvider.pendingMilestonesPeek().isEmpty());
    EXPECT_EQ(s.statsProvider.consumeTitleUpgrade(), std::nullopt);

    page->start();
    emit s.statsProvider.pendingChanged();
    emit s.statsProvider.totalsChanged();
    EXPECT_TRUE(page->rankUp());
    EXPECT_EQ(page->milestones()->items(), milestones);
    // Events reach the sink later than the call that logs them, so the test spins until the first
    // arrives.
    ASSERT_TRUE(spinUntil([&] { return s.events("title_unlocked").size() == 1; }));
    const RecordedEvent title = s.events("title_unlocked").first();
    EXPECT_EQ(title.value(QStringLiteral("title_name")), QVariant(QStringLiteral("Seedling Scholar")));
    EXPECT_EQ(title.value(QStringLiteral("total_correct")), QVariant(qint64(26)));
    // One more turn of the event loop gives a second, unwanted title event the chance to show up
    // before the count is checked again.
    QCoreApplication::processEvents();
    EXPECT_EQ(s.events("title_unlocked").size(), 1);
    EXPECT_EQ(s.events("badge_unlocked").size(), milestones.size());
}

TEST(SummaryScreenState, ThePerfectRoundIsAPeakWithThePerfectCue)
{
    Summary s;
    // Three right answers from an empty record bring no new title, which would take the cue from
    // Perfect.
    s.play({true, true, true});
    auto page = s.open();
    EXPECT_TRUE(page->perfect());
    EXPECT_EQ(page->medal(), QStringLiteral("Gold!"));
    EXPECT_EQ(page->celebrationCue(), SummaryScreenState::Perfect);
    EXPECT_TRUE(page->isPositivePeak());

    Summary poor;
    poor.play({false, false, true});
    auto other = poor.open();
    EXPECT_FALSE(other->perfect());
    EXPECT_FALSE(other->isPositivePeak());
}

TEST(SummaryScreenState, CopyAsTextHasOneMarkPerQuestionAndHomeResetsTheQuiz)
{
    Summary s;
    s.play({true, false, true, true, false});
    auto page = s.open();
    QSignalSpy snacks(page.get(), &SummaryScreenState::snackRequested);
    page->copyScoreText();
    const QString text = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(text.contains(QStringLiteral("\n✅❌✅✅❌\n"))) << text.toStdString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Tamsel\n3/5 (60%)\n")));
    ASSERT_EQ(snacks.size(), 1);
    EXPECT_EQ(snacks.first().at(0).toString(), QStringLiteral("Copied to clipboard"));
    EXPECT_EQ(snacks.first().at(1).toInt(), 1000);

    // The page asks to be closed by a signal; the quiz itself is reset in the provider, whose
    // state becomes null.
    QSignalSpy closed(page.get(), &SummaryScreenState::closeRequested);
    page->goHome();
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(s.provider->state(), nullptr);
}
