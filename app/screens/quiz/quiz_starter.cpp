#include "screens/quiz/quiz_starter.h"

#include "services/analytics/analytics_service.h"
#include "utils/guarded_start.h"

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
    // Temporaries with destructors are kept out of co_await expressions (g++ 12).
    QCoro::Task<> starting = provider->startQuiz(key, count);
    co_await std::move(starting);
    if (!self)
        co_return;
    if (m_analytics && m_analytics->service()) {
        const auto analytics = m_analytics->service();
        startGuarded("quiz start event", [analytics, key, count]() -> QCoro::Task<> {
            QCoro::Task<> logging = analytics->logQuizStart(key, count);
            co_await std::move(logging);
        });
    }
    m_busy = false;
    emit busyChanged();
    emit quizPrepared();
}
