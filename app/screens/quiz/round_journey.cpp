/*
 * Keeps a single analytics journey for a round and feeds it from the quiz's current state. The
 * journey is created on first need by prepareOnce() or record(); the other calls do nothing until
 * it exists. Per question the order is prepare, shown, record, and the round closes with complete
 * or abandon.
 */
#include "screens/quiz/round_journey.h"

RoundJourney::RoundJourney(QPointer<AnalyticsLink> analytics, QPointer<AppLifecycle> lifecycle,
                           std::shared_ptr<Clock> clock)
    : m_analytics(std::move(analytics)), m_lifecycle(std::move(lifecycle)), m_clock(std::move(clock))
{
}

RoundJourney::~RoundJourney()
{
    if (m_journey)
        m_journey->dispose();
}

// Returns null while there is no analytics service, and tries again on the next call. The quiz
// matters only at creation, when its first-quiz flag fixes the journey's type for good.
QuizAnalyticsJourney *RoundJourney::_journey(const QuizState &quiz)
{
    if (!m_journey && m_analytics && m_analytics->service()) {
        // The lifecycle outlives every page; the journey only borrows it.
        std::shared_ptr<AppLifecycle> lifecycle(std::shared_ptr<AppLifecycle>(), m_lifecycle.data());
        m_journey = std::make_shared<QuizAnalyticsJourney>(m_analytics->service(),
            quiz.isFirstQuiz() ? QStringLiteral("showstopper") : QStringLiteral("standard"), true, true,
            QStringLiteral("standard"), lifecycle, stopwatchOf(m_clock));
    }
    return m_journey.get();
}

AttemptRef RoundJourney::attempt() const
{
    if (!m_journey || !m_journey->attempt())
        return {};
    return AttemptRef(m_journey->attempt(), m_journey->quizType());
}

bool RoundJourney::prepareOnce(const QuizState &quiz)
{
    const int index = quiz.currentIndex();
    // Repeated calls for one question stop here: index 0 twice gives true, then false, and index 1
    // gives true again.
    if (m_lastPreparedIndex == index)
        return false;
    QuizAnalyticsJourney *journey = _journey(quiz);
    if (!journey)
        return false;
    // Stored only once a journey exists, so a question that found no analytics can still be
    // prepared later.
    m_lastPreparedIndex = index;
    journey->prepare(QuestionAnalyticsContext::fromQuestion(quiz.currentQuestion()), index);
    return true;
}

void RoundJourney::shown()
{
    if (const auto attempt = m_journey ? m_journey->attempt() : nullptr)
        attempt->shown();
}

bool RoundJourney::record(const QuizState &quiz, const QuestionOutcome &outcome)
{
    QuizAnalyticsJourney *journey = _journey(quiz);
    // Without analytics the answer counts as accepted, so play does not depend on it.
    if (!journey)
        return true;
    // Prepared here as well, so the answer goes to the current question even if prepareOnce() was
    // not called for it.
    journey->prepare(QuestionAnalyticsContext::fromQuestion(quiz.currentQuestion()), quiz.currentIndex());
    const QuestionAnswerDetails details{.correctPairs = outcome.correctPairs(),
                                        .correctPositions = outcome.correctPositions(),
                                        .proximityPct = outcome.proximityPct()};
    return journey->answer(outcome.correct(), details);
}

void RoundJourney::complete()
{
    if (m_journey)
        m_journey->complete();
}

void RoundJourney::abandon()
{
    if (m_journey)
        m_journey->abandon();
}
