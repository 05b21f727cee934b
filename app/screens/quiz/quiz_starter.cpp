/*
 * Runs a quiz start as one guarded task: the tap cue and the streak reset, the wait for the
 * provider, a start event nobody waits for, then the signal that the quiz is prepared. The busy
 * flag spans that run and turns further starts away.
 */
#include "screens/quiz/quiz_starter.h"

#include "services/analytics/analytics_service.h"
#include "utils/guarded_start.h"

QuizStarterDeps QuizStarter::resolveDeps(ServiceLocator &services)
{
    return {.quizProvider = services.get<QuizProvider>().get(),
            .feedback = services.get<FeedbackService>().get(),
            .analytics = services.find<AnalyticsLink>().get()};
}

void QuizStarter::start(const QString &key, int count)
{
    if (m_busy)
        return;
    QPointer<QuizStarter> self(this);
    startGuarded("quiz start", [self, key, count]() -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<> starting = self->_start(key, count);
        co_await std::move(starting);
    });
}

QCoro::Task<> QuizStarter::_start(QString key, int count)
{
    // Tested again here because the flag is set only in this body, not in start().
    if (m_busy)
        co_return;
    QPointer<QuizStarter> self(this);
    m_busy = true;
    emit busyChanged();
    deps().feedback->tap();
    deps().feedback->resetStreak();
    QPointer<QuizProvider> provider(deps().quizProvider);
    // Temporaries with destructors are kept out of co_await expressions (g++ 12).
    QCoro::Task<> starting = provider->startQuiz(key, count);
    co_await std::move(starting);
    // The starter can be destroyed during the wait, and its members must not be touched after
    // that.
    if (!self)
        co_return;
    if (const auto analytics = deps().analytics ? deps().analytics->service() : nullptr) {
        startGuarded("quiz start event", [analytics, key, count]() -> QCoro::Task<> {
            QCoro::Task<> logging = analytics->logQuizStart(key, count);
            co_await std::move(logging);
        });
    }
    // Cleared before quizPrepared, so a handler of that signal already finds the starter idle.
    m_busy = false;
    emit busyChanged();
    emit quizPrepared();
}
