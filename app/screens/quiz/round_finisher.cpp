/*
 * Takes a finished round through its closing steps and tells the caller where to go next. finish()
 * checks after each wait, and again after onboarding, that the page is still there, and otherwise
 * returns an empty outcome. The two static helpers keep no state and can serve other kinds of
 * round as well.
 */
#include "screens/quiz/round_finisher.h"

#include "services/analytics/analytics_service.h"
#include "utils/guarded_start.h"

// The clock is read during construction, so it must not be null, and the object should be created
// when play begins.
RoundFinisher::RoundFinisher(RoundFinisherDeps deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_startedAt(m_deps.clock->nowLocal())
{
}

// The round is held by shared pointer for the whole coroutine, so its score and results stay
// readable across the waits.
QCoro::Task<RoundFinisher::Outcome> RoundFinisher::finish(std::shared_ptr<QuizState> round,
                                                          std::function<bool()> shown)
{
    QPointer<RoundFinisher> self(this);
    // The page goes with this object; `shown` is asked only while both are there.
    const auto stillShown = [&self, &shown] { return self && shown(); };
    QPointer<QuizProvider> quiz(m_deps.quiz);
    QPointer<StatsProvider> stats(m_deps.stats);
    // Whether the player had finished any quiz before this one, read before the save.
    const bool firstEver = stats->lifetimeStats().totalQuizzes == 0;

    QCoro::Task<> saving = quiz->saveScore();
    co_await std::move(saving);
    if (!stillShown())
        co_return Outcome{};

    const AnalyticsServicePtr analytics = m_deps.analytics ? m_deps.analytics->service() : nullptr;
    // Whole seconds, with the rest cut off: 61,900 ms is sent as 61. Taken before the statistics
    // refresh, so that wait does not count as playing time.
    reportCompletion(analytics,
                     {.category = round->category(),
                      .seconds = m_startedAt.msecsTo(m_deps.clock->nowLocal()) / 1000,
                      .score = round->score(),
                      .total = round->totalQuestions(),
                      .firstEver = firstEver},
                     "quiz completion event");

    const bool perfect = round->score() == round->totalQuestions();
    // Temporaries with destructors are kept out of co_await expressions (g++ 12).
    const std::function<QCoro::Task<>()> refreshing = [stats, perfect]() -> QCoro::Task<> {
        if (stats)
            co_await stats->refresh(perfect);
    };
    // The returned flag is not read: the round ends the same way whatever it says.
    QCoro::Task<bool> refreshed = guarded("statistics refresh after a quiz", refreshing);
    co_await std::move(refreshed);
    if (!stillShown())
        co_return Outcome{};
    m_deps.feedback->roundComplete();

    // On this path the quiz is not reset and stays in the provider.
    if (!round->isFirstQuiz())
        co_return Outcome{.next = Next::summary, .round = takeResult(*round, *stats)};

    QPointer<OnboardingService> onboarding(m_deps.onboarding);
    runGuarded("onboarding completion after the first quiz", [onboarding] {
        if (onboarding)
            onboarding->complete();
    });
    // Completing onboarding changes the app's first page.
    if (!stillShown())
        co_return Outcome{};
    // The service pointer was fetched before onboarding completed, so the event does not depend on
    // the link still being there.
    if (analytics) {
        startGuarded("first quiz follow-up event", [analytics]() -> QCoro::Task<> {
            QCoro::Task<> logging = analytics->logFirstQuizFollowup();
            co_await std::move(logging);
        });
    }
    // Comes last, after every read of the provider's quiz.
    if (quiz)
        quiz->reset();
    co_return Outcome{.next = Next::firstPage};
}

// Call it once per round: the title, milestones and badges are consumed from the statistics, so a
// second call would not get the same news. The marks keep the order of the answers.
FinishedRound RoundFinisher::takeResult(const QuizState &round, StatsProvider &stats)
{
    FinishedRound result;
    result.score = round.score();
    result.total = round.totalQuestions();
    for (const QuestionResult &answer : round.results())
        result.marks.append(answer.correct);
    result.previousTitle = stats.consumeTitleUpgrade();
    result.milestones = stats.consumePendingMilestones();
    result.badges = stats.consumePendingBadgeUnlocks();
    return result;
}

void RoundFinisher::reportCompletion(const AnalyticsServicePtr &analytics, const RoundCompletion &completion,
                                     const char *what)
{
    if (!analytics)
        return;
    // The completion is captured by value because the task can outlive the caller's temporary.
    startGuarded(what, [analytics, completion]() -> QCoro::Task<> {
        QCoro::Task<> logging = analytics->logQuizComplete(completion.category, completion.seconds, completion.score,
                                                           completion.total, completion.firstEver,
                                                           completion.quizType);
        co_await std::move(logging);
    });
}
