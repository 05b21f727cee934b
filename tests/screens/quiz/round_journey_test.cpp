/*
 * Drives a RoundJourney beside a real QuizProvider to check how attempts are prepared, timed,
 * answered and closed. The quiz state is passed in on each call, and the tests move the quiz on
 * themselves through the provider, so the two can be checked apart. With analytics, a question
 * goes through prepareOnce, shown and record, and the round ends in complete or abandon, after
 * which the journey is closed. One fake clock is shared by the services, the provider and the
 * journey, so times come out exact.
 */
#include "screens/quiz/round_journey.h"

#include "message_channel.h"
#include "providers/quiz_provider.h"
#include "services/storage/asset_store.h"
#include "services/storage/preferences_store.h"
#include "support/analytics_fixtures.h"
#include "support/question_fixtures.h"
#include "support/task_wait.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

namespace {

// A quiz over a real provider, and the journey of its round as the quiz
// page keeps it, with or without analytics.
struct Journey {
    // Declaration order matters: the analytics initialiser reads the store, sink and clock above
    // it, and the journey is given the addresses of analytics and lifecycle, so it is declared
    // after both and destroyed before them.
    std::shared_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    std::shared_ptr<AssetStore> assets = AssetStore::inMemory({});
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<RecordingAnalyticsSink> sink = std::make_shared<RecordingAnalyticsSink>();
    AnalyticsLink analytics{waitForTask(
        AnalyticsService::create({.preferences = store, .sink = sink, .clock = clock, .random = RandomSource::secure()}))};
    AppLifecycle lifecycle{AppLifecycleState::resumed};
    std::unique_ptr<QuizProvider> provider;
    std::unique_ptr<RoundJourney> journey;

    explicit Journey(bool withAnalytics, QList<qint64> firstQuizIds = {})
    {
        // The bank is filled before the services that use it are built. Its five history questions
        // cover both a two-question category quiz and a first quiz over ids 1 to 5.
        OrderedJson bank = OrderedJson::array();
        for (qint64 id = 1; id <= 5; ++id)
            bank.push_back(questionJson(id, {{"category", "history"}}));
        assets->put(QStringLiteral("assets/questions.json"), jsonBytes(bank));
        // Fixed seeds keep the random choices the same from run to run.
        provider = std::make_unique<QuizProvider>(
            std::make_shared<QuestionService>(assets, store, clock, std::make_shared<SeededRandom>(3)),
            std::make_shared<ScoreService>(store, clock), std::make_shared<StatsService>(store, clock), firstQuizIds,
            clock, std::make_shared<SeededRandom>(5));
        // A null link is how a round without analytics is made; the lifecycle and clock are passed
        // either way.
        journey = std::make_unique<RoundJourney>(withAnalytics ? &analytics : nullptr, &lifecycle, clock);
    }
    const QuizState &quiz() const { return *provider->state(); }
    // Dereferences the current question, so a quiz must have been started first.
    QuestionOutcome outcome(bool right) const { return answerTo(*quiz().currentQuestion(), right); }
    QList<RecordedEvent> events(const char *name) const { return sink->named(QString::fromLatin1(name)); }
};

} // namespace

TEST(RoundJourney, WithoutAnalyticsEveryAnswerCountsAndNothingIsPrepared)
{
    Journey round(false);
    waitForTask(round.provider->startQuiz(QStringLiteral("history"), 2));
    EXPECT_FALSE(round.journey->prepareOnce(round.quiz()));
    EXPECT_FALSE(round.journey->attempt().isValid());
    // Both answers are for the same question, as the provider is not moved on. With no attempt to
    // take the answer, the second one counts as well.
    EXPECT_TRUE(round.journey->record(round.quiz(), round.outcome(true)));
    EXPECT_TRUE(round.journey->record(round.quiz(), round.outcome(false)));
    round.journey->shown();
    round.journey->complete();
    EXPECT_EQ(round.journey->journey(), nullptr);
}

// One attempt per question, prepared once; its type follows the quiz, its
// times the page's clock; it takes one answer.
TEST(RoundJourney, EachQuestionHasOneAttemptTimedByThePagesClock)
{
    // The expected type must come from the way the quiz was started, as both cases get the same
    // first quiz ids.
    const struct {
        const char *name;
        bool firstQuiz;
        QString quizType;
    } cases[] = {
        {"a category quiz", false, QStringLiteral("standard")},
        {"the first quiz", true, QStringLiteral("showstopper")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Journey round(true, {1, 2, 3, 4, 5});
        if (c.firstQuiz)
            waitForTask(round.provider->startFirstQuiz());
        else
            waitForTask(round.provider->startQuiz(QStringLiteral("history"), 2));

        ASSERT_TRUE(round.journey->prepareOnce(round.quiz()));
        EXPECT_FALSE(round.journey->prepareOnce(round.quiz())) << "the same question again";
        // Held by value so that it can be compared with the next question's attempt.
        const AttemptRef first = round.journey->attempt();
        ASSERT_TRUE(first.isValid());
        EXPECT_EQ(first.quizType(), c.quizType);
        round.journey->shown();
        // The clock moves between shown and record, and nowhere else in this round, so the think
        // time must be exactly 1500 ms.
        round.clock->advance(std::chrono::milliseconds(1500));
        const QuestionOutcome right = round.outcome(true);
        EXPECT_TRUE(round.journey->record(round.quiz(), right));
        EXPECT_FALSE(round.journey->record(round.quiz(), right)) << "the attempt took its answer";
        ASSERT_NE(round.journey->journey()->attempt(), nullptr);
        EXPECT_EQ(round.journey->journey()->attempt()->thinkTimeMs(), std::optional<qint64>(1500));

        // Recording does not advance the quiz. Without these two calls prepareOnce would see the
        // same question and return false again.
        round.provider->answer(right);
        round.provider->nextQuestion();
        ASSERT_TRUE(round.journey->prepareOnce(round.quiz()));
        EXPECT_NE(round.journey->attempt(), first);
        // Attempts are indexed from zero, so the second question has index 1.
        EXPECT_EQ(round.journey->journey()->attempt()->index(), 1);
        round.journey->complete();
        EXPECT_TRUE(round.journey->journey()->closed());
        // The event can reach the sink after complete returns, hence the wait. One event is
        // expected: the repeated record was refused and the second question got no answer.
        ASSERT_TRUE(spinUntil([&] { return round.events("quiz_question_answered").size() == 1; }));
    }
}

TEST(RoundJourney, LeavingAbandonsTheQuestionOnScreen)
{
    Journey round(true);
    waitForTask(round.provider->startQuiz(QStringLiteral("history"), 2));
    ASSERT_TRUE(round.journey->prepareOnce(round.quiz()));
    round.journey->shown();
    // Taken before leaving, so the attempt can still be examined once the journey is closed.
    const QuestionAnalyticsAttemptPtr attempt = round.journey->journey()->attempt();
    round.journey->abandon();
    EXPECT_TRUE(round.journey->journey()->closed());
    EXPECT_TRUE(attempt->wasAbandoned());
    // This question had no answer yet, so the refusal comes from the closed journey and not from a
    // used attempt.
    EXPECT_FALSE(round.journey->record(round.quiz(), round.outcome(true))) << "a closed journey takes no answer";
}
