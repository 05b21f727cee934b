#include "screens/quiz/quiz_starter.h"

#include "services/analytics/analytics_service.h"
#include "utils/guarded_start.h"

void QuizStarter::start(const QString &key, int count)
{
    if (m_busy)
        return;
    QPointer<QuizStarter> self(this);
    startGuarded("quiz start", [self, key, count]() -> QCoro::Task<> {
        if (self)
            co_await self->_start(key, count);
    });
}

QCoro::Task<> QuizStarter::_start(QString key, int count)
{
    if (m_busy || !m_quizProvider)
        co_return;
    QPointer<QuizStarter> self(this);
    m_busy = true;
    emit busyChanged();
    if (m_feedback) {
        m_feedback->tap();
        m_feedback->resetStreak();
    }
    QPointer<QuizProvider> provider(m_quizProvider);
    co_await provider->startQuiz(key, count);
    if (!self)
        co_return;
    if (m_analytics && m_analytics->service()) {
        const auto analytics = m_analytics->service();
        startGuarded("quiz start event", [analytics, key, count]() -> QCoro::Task<> {
            co_await analytics->logQuizStart(key, count);
        });
    }
    m_busy = false;
    emit busyChanged();
    emit quizPrepared();
}
