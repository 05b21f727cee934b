/*
 * Plays whole quiz rounds and checks what finishing one does and in which order: save, report,
 * refresh of the statistics, feedback, then either the summary or the end of onboarding. Round
 * wires real providers and services to in-memory storage, a fake clock and a recording analytics
 * sink, and its signal handlers append to one shared list of steps. A test starts a quiz, makes
 * the finisher, plays the answers and awaits finish, then compares the outcome, the steps and the
 * recorded events. The callback given to finish tells it whether the page is still there.
 */
#include "screens/quiz/round_finisher.h"

#include "message_channel.h"
#include "services/shell/haptics.h"
#include "services/shell/notification_service.h"
#include "services/storage/asset_store.h"
#include "services/storage/preferences_store.h"
#include "support/analytics_fixtures.h"
#include "support/question_fixtures.h"
#include "support/task_wait.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

namespace {

// Notes each step of the end of a round as it happens.
using Steps = std::shared_ptr<QStringList>;

// Stands at the far end of the feedback service, so an entry here shows that the finisher's
// request went all the way through. The kind of haptic is not recorded.
class NotedHaptics : public HapticsPort {
public:
    explicit NotedHaptics(Steps steps) : m_steps(std::move(steps)) {}
    void perform(HapticKind) override { m_steps->append(QStringLiteral("sound")); }

private:
    Steps m_steps;
};

// A round over real providers and services with an in-memory store, played
// through the quiz provider as the quiz page plays it.
struct Round {
    // Members are initialised in the order they are declared, and later ones take the steps,
    // store, assets and clock from above, so reordering them would hand out empty pointers.
    Steps steps = std::make_shared<QStringList>();
    std::shared_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    std::shared_ptr<AssetStore> assets = AssetStore::inMemory({});
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    // Scores and statistics share one store and one clock, so what a round saves is there for the
    // later refresh to read.
    std::shared_ptr<ScoreService> scores = std::make_shared<ScoreService>(store, clock);
    std::shared_ptr<StatsService> stats = std::make_shared<StatsService>(store, clock);
    std::shared_ptr<RecordingAnalyticsSink> sink = std::make_shared<RecordingAnalyticsSink>();
    AnalyticsLink analytics{waitForTask(
        AnalyticsService::create({.preferences = store, .sink = sink, .clock = clock, .random = RandomSource::secure()}))};
    // Stays empty until the constructor body, because the question bank has to be put into the
    // assets first.
    std::unique_ptr<QuizProvider> provider;
    StatsProvider statsProvider{std::make_shared<NotificationService>(store), stats, clock};
    FeedbackService feedback{store, std::make_shared<SeededRandom>(1), std::make_shared<NotedHaptics>(steps), assets,
                             std::make_shared<ChannelRegistry>()};
    OnboardingService onboarding{store};
    // What the statistics held as they were refreshed.
    qint64 quizzesAtRefresh = -1;

    // The ids name the questions of the first quiz and must lie within the bank of 1 to 6 built
    // below; rounds started by category can leave the list empty.
    explicit Round(QList<qint64> firstQuizIds = {})
    {
        OrderedJson bank = OrderedJson::array();
        for (qint64 id = 1; id <= 6; ++id)
            bank.push_back(questionJson(id, {{"category", "history"}}));
        assets->put(QStringLiteral("assets/questions.json"), jsonBytes(bank));
        provider = std::make_unique<QuizProvider>(
            std::make_shared<QuestionService>(assets, store, clock, std::make_shared<SeededRandom>(3)), scores, stats,
            firstQuizIds, clock, std::make_shared<SeededRandom>(5));
        // Loading comes before the connections below, so signals sent while the services start up
        // do not end up among the steps of a round.
        onboarding.load();
        feedback.loadSwitches();
        waitForTask(statsProvider.initialize());
        QObject::connect(&statsProvider, &StatsProvider::totalsChanged, [this] {
            steps->append(QStringLiteral("refresh"));
            quizzesAtRefresh = statsProvider.lifetimeStats().totalQuizzes;
        });
        QObject::connect(&onboarding, &OnboardingService::completedChanged,
                         [this] { steps->append(QStringLiteral("onboarding")); });
        QObject::connect(provider.get(), &QuizProvider::stateChanged, [this] {
            // The state also changes as a quiz starts and is played; noting just the change to
            // null keeps those out of the list.
            if (!provider->state())
                steps->append(QStringLiteral("quiz let go"));
        });
    }

    // Made as the quiz page is: the round's duration runs from here.
    std::unique_ptr<RoundFinisher> finisher()
    {
        // The finisher holds raw pointers into this Round, so it must be destroyed first; the
        // tests get that by declaring it after the round.
        return std::make_unique<RoundFinisher>(RoundFinisherDeps{.quiz = provider.get(),
                                                                 .stats = &statsProvider,
                                                                 .feedback = &feedback,
                                                                 .onboarding = &onboarding,
                                                                 .analytics = &analytics,
                                                                 .clock = clock});
    }
    // Answers every question of the started quiz, right or wrong in turn as given.
    void play(const QList<bool> &answers)
    {
        for (bool right : answers) {
            provider->answer(answerTo(*provider->state()->currentQuestion(), right));
            provider->nextQuestion();
        }
        // Fails when fewer answers than questions were given. A fatal check returns from this
        // helper alone, so the calling test still carries on.
        ASSERT_TRUE(provider->state()->isFinished());
    }
    QList<RecordedEvent> events(const char *name) const { return sink->named(QString::fromLatin1(name)); }
};

} // namespace

TEST(RoundFinisher, ARoundIsSavedReportedRefreshedAndSoundedThenGoesToTheSummaryWithItsNews)
{
    Round round;
    waitForTask(round.provider->startQuiz(QStringLiteral("history"), 3));
    const auto finisher = round.finisher();
    round.play({true, false, true});
    // The finisher already exists, so these 42 seconds fall within its round and come out as a
    // total_time_ms of 42000.
    round.clock->advance(std::chrono::seconds(42));

    const RoundFinisher::Outcome outcome
        = waitForTask(finisher->finish(round.provider->state(), [] { return true; }));
    ASSERT_EQ(outcome.next, RoundFinisher::Next::summary);
    // Right, wrong, right gives a score of 2 out of 3, with the marks in the order played.
    EXPECT_EQ(outcome.round.score, 2);
    EXPECT_EQ(outcome.round.total, 3);
    EXPECT_EQ(outcome.round.marks, (QList<bool>{true, false, true}));
    EXPECT_EQ(outcome.round.milestones, QStringList{QStringLiteral("first_quiz")});
    EXPECT_EQ(outcome.round.previousTitle, std::nullopt);
    // The news is the summary's alone now.
    EXPECT_TRUE(round.statsProvider.pendingMilestonesPeek().isEmpty());

    EXPECT_EQ(*round.steps, (QStringList{QStringLiteral("refresh"), QStringLiteral("sound")}));
    // The count was taken inside the refresh signal: a refresh that ran ahead of the save would
    // have seen 0 here.
    EXPECT_EQ(round.quizzesAtRefresh, 1) << "saved before the refresh";
    EXPECT_EQ(waitForTask(round.scores->getScores()).size(), 1);
    // The event may reach the sink after finish has returned, so the test lets the event loop turn
    // until it arrives. It is a fatal check because first() needs an element.
    ASSERT_TRUE(spinUntil([&] { return round.events("quiz_complete").size() == 1; }));
    const RecordedEvent done = round.events("quiz_complete").first();
    // The flag concerns earlier finished quizzes, not how this one was started: a history round
    // with none before it counts as the first.
    EXPECT_EQ(done.value(QStringLiteral("is_first_quiz")), QVariant(true)) << "no quiz was finished before";
    EXPECT_EQ(done.value(QStringLiteral("score")), QVariant(qint64(2)));
    EXPECT_EQ(done.value(QStringLiteral("total_time_ms")), QVariant(qint64(42000)));
    // The summary shows the quiz the provider still holds; onboarding is not this round's.
    EXPECT_NE(round.provider->state(), nullptr);
    EXPECT_FALSE(round.onboarding.completed());
    EXPECT_TRUE(round.events("first_quiz_followup").isEmpty());
}

TEST(RoundFinisher, TheFirstQuizCompletesOnboardingAndLetsTheQuizGo)
{
    Round round({1, 2, 3, 4, 5});
    waitForTask(round.provider->startFirstQuiz());
    const auto finisher = round.finisher();
    round.play({true, true, true, true, true});

    const RoundFinisher::Outcome outcome
        = waitForTask(finisher->finish(round.provider->state(), [] { return true; }));
    EXPECT_EQ(outcome.next, RoundFinisher::Next::firstPage);
    // Onboarding is completed before the quiz is let go; code that reacts to the completed signal
    // can still find the quiz in the provider.
    EXPECT_EQ(*round.steps, (QStringList{QStringLiteral("refresh"), QStringLiteral("sound"),
                                         QStringLiteral("onboarding"), QStringLiteral("quiz let go")}));
    EXPECT_TRUE(round.onboarding.completed());
    EXPECT_EQ(round.provider->state(), nullptr);
    // No summary takes the news: it waits in the statistics.
    EXPECT_TRUE(round.statsProvider.pendingMilestonesPeek().contains(QStringLiteral("first_perfect")))
        << "the refresh knew the score was perfect";
    ASSERT_TRUE(spinUntil([&] { return round.events("first_quiz_followup").size() == 1; }));
    ASSERT_EQ(round.events("quiz_complete").size(), 1);
    EXPECT_EQ(round.events("quiz_complete").first().value(QStringLiteral("is_first_quiz")), QVariant(true));
}

// The page may go during any wait; the steps after it do not run.
TEST(RoundFinisher, APageThatWentStopsTheStepsAfterTheWait)
{
    // Each row lets the page vanish one ask later. The asks come after the save, after the refresh
    // and after onboarding completes, so shownAnswers of 0, 1 and 2 stop the round at those three
    // points. In the second row the report is sent though the sound is not, which places the
    // report before the end of the refresh.
    const struct {
        const char *name;
        bool firstQuiz;
        int shownAnswers; // the page is gone from this ask on
        QStringList steps;
        bool reported;
        bool onboarded;
    } cases[] = {
        {"during the save", false, 0, {}, false, false},
        {"during the refresh", false, 1, {"refresh"}, true, false},
        {"as onboarding completes", true, 2, {"refresh", "sound", "onboarding"}, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Round round({1, 2, 3, 4, 5});
        if (c.firstQuiz)
            waitForTask(round.provider->startFirstQuiz());
        else
            waitForTask(round.provider->startQuiz(QStringLiteral("history"), 2));
        const auto finisher = round.finisher();
        // Takes the number of answers from the quiz itself, as the category rounds here ask for 2
        // questions and the first quiz has 5.
        round.play(QList<bool>(round.provider->state()->totalQuestions(), true));
        int asked = 0;
        // The counter rises with each ask: with shownAnswers at 1, the first ask compares 0 < 1
        // and says the page is there, the second compares 1 < 1 and says it is gone.
        const RoundFinisher::Outcome outcome
            = waitForTask(finisher->finish(round.provider->state(), [&] { return asked++ < c.shownAnswers; }));
        EXPECT_EQ(outcome.next, RoundFinisher::Next::none);
        EXPECT_EQ(*round.steps, c.steps);
        EXPECT_EQ(waitForTask(round.scores->getScores()).size(), 1) << "the save itself is not undone";
        EXPECT_EQ(round.onboarding.completed(), c.onboarded);
        // Letting the quiz go comes after the last ask, so the provider keeps it in all three
        // rows, even once onboarding is completed.
        EXPECT_NE(round.provider->state(), nullptr);
        if (c.reported) {
            EXPECT_TRUE(spinUntil([&] { return round.events("quiz_complete").size() == 1; }));
        }
        // Gives a late or doubled event the chance to arrive before the counts are taken; without
        // it, an expected 0 could pass too early.
        QCoreApplication::processEvents();
        EXPECT_EQ(round.events("quiz_complete").size(), c.reported ? 1 : 0);
        EXPECT_TRUE(round.events("first_quiz_followup").isEmpty());
    }
}
