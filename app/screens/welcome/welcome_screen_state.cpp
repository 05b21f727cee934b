#include "screens/welcome/welcome_screen_state.h"

#include "services/analytics/analytics_service.h"
#include "utils/guarded_start.h"
#include "utils/log.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

void WelcomeScreenState::shown()
{
    QPointer<WelcomeScreenState> self(this);
    startGuarded("welcome screen shown", [self]() -> QCoro::Task<> {
        QTimer frame;
        frame.setSingleShot(true);
        frame.start(0);
        co_await frame;
        if (!self || !self->m_analytics)
            co_return;
        co_await self->m_analytics->service()->logWelcomeScreenShown();
    });
}

void WelcomeScreenState::startIntroQuiz()
{
    if (m_busy)
        return;
    QPointer<WelcomeScreenState> self(this);
    startGuarded("intro quiz", [self]() -> QCoro::Task<> {
        if (self)
            co_await self->_startIntroQuiz();
    });
}

void WelcomeScreenState::skipToHome()
{
    if (m_busy)
        return;
    QPointer<WelcomeScreenState> self(this);
    startGuarded("welcome skip", [self]() -> QCoro::Task<> {
        if (self)
            co_await self->_skipToHome();
    });
}

void WelcomeScreenState::completeOnboarding()
{
    if (!m_onboarding)
        return;
    runGuarded("onboarding completion", [this] { m_onboarding->complete(); });
}

QCoro::Task<> WelcomeScreenState::_startIntroQuiz()
{
    QPointer<WelcomeScreenState> self(this);
    setBusy(true);
    if (m_analytics) {
        co_await m_analytics->service()->logQuizStart(QStringLiteral("all"), 5, QStringLiteral("showstopper"));
        if (!self)
            co_return;
    }
    if (m_quizProvider) {
        QPointer<QuizProvider> provider(m_quizProvider);
        co_await provider->startFirstQuiz();
        if (!self)
            co_return;
    }
    setBusy(false);
    emit quizPrepared();
}

QCoro::Task<> WelcomeScreenState::_skipToHome()
{
    QPointer<WelcomeScreenState> self(this);
    setBusy(true);
    if (m_analytics) {
        co_await m_analytics->service()->logWelcomeSkipped();
        if (!self)
            co_return;
    }
    setBusy(false);
    completeOnboarding();
}

void WelcomeScreenState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}
