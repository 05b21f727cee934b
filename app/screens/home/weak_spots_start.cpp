/*
 * Starts the weak-spots quiz in a guarded task and reports the outcome by signal. `_start` gives
 * the feedback, waits for the provider, then reads its error text to choose between `failed` and
 * `ready`. `m_starting` spans the wait, so a second tap during it does nothing.
 */
#include "screens/home/weak_spots_start.h"

#include "services/analytics/analytics_service.h"
#include "utils/guarded_start.h"

WeakSpotsStart::WeakSpotsStart(QuizProvider *quizProvider, FeedbackService *feedback, AnalyticsLink *analytics,
                               QObject *parent)
    : QObject(parent), m_quizProvider(quizProvider), m_feedback(feedback), m_analytics(analytics)
{
}

void WeakSpotsStart::start()
{
    QPointer<WeakSpotsStart> self(this);
    startGuarded("weak spots start", [self]() -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<> starting = self->_start();
        co_await std::move(starting);
    });
}

QCoro::Task<> WeakSpotsStart::_start()
{
    if (m_starting)
        co_return;
    QPointer<WeakSpotsStart> self(this);
    m_starting = true;
    m_feedback->tap();
    m_feedback->resetStreak();
    QPointer<QuizProvider> provider(m_quizProvider);
    try {
        QCoro::Task<> starting = provider->startWeakSpotsQuiz();
        co_await std::move(starting);
    } catch (...) {
        // The flag must drop on failure too, or no later start would get past the check at the
        // top. The exception then goes on to the guarded task.
        if (self)
            m_starting = false;
        throw;
    }
    if (!self || !provider)
        co_return;
    m_starting = false;
    if (!provider->errorText().isEmpty()) {
        emit failed(provider->errorText());
        co_return;
    }
    // The start event is logged only for a quiz without an error, in a task of its own, so `ready`
    // does not wait for it.
    if (m_analytics && m_analytics->service()) {
        const auto analytics = m_analytics->service();
        const QuizState *state = provider->stateObject();
        const int total = state ? state->totalQuestions() : 0;
        startGuarded("quiz start event", [analytics, total]() -> QCoro::Task<> {
            QCoro::Task<> logging = analytics->logQuizStart(QStringLiteral("weak_spots"), total);
            co_await std::move(logging);
        });
    }
    emit ready();
}
