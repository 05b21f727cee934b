/*
 * Runs the welcome page's two ways out: preparing the intro quiz, which ends in quizPrepared, and
 * skipping, which completes onboarding. The public methods start coroutines through startGuarded,
 * and these hold a QPointer to the state that they test after an await before using it again. Both
 * ways share m_busy, so a second tap on either is ignored while one is running.
 */
#include "screens/welcome/welcome_screen_state.h"

#include "services/analytics/analytics_service.h"
#include "utils/guarded_start.h"
#include "utils/log.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

// The quiz and onboarding services are fetched with get(), analytics with find(), as it may be
// absent; analytics() checks for that.
WelcomeScreenDeps WelcomeScreenState::resolveDeps(ServiceLocator &services)
{
    return {.quizProvider = services.get<QuizProvider>().get(),
            .onboarding = services.get<OnboardingService>().get(),
            .analytics = services.find<AnalyticsLink>().get()};
}

AnalyticsServicePtr WelcomeScreenState::analytics() const
{
    return deps().analytics ? deps().analytics->service() : nullptr;
}

void WelcomeScreenState::shown()
{
    QPointer<WelcomeScreenState> self(this);
    startGuarded("welcome screen shown", [self]() -> QCoro::Task<> {
        // A zero timer resumes the coroutine on a later turn of the event loop, so logging does
        // not hold up the showing of the page.
        QTimer frame;
        frame.setSingleShot(true);
        frame.start(0);
        co_await frame;
        const AnalyticsServicePtr analytics = self ? self->analytics() : nullptr;
        if (!analytics)
            co_return;
        co_await analytics->logWelcomeScreenShown();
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
    runGuarded("onboarding completion", [this] { deps().onboarding->complete(); });
}

// Stays busy from the log call until the quiz is ready, and clears the flag before quizPrepared
// goes out. Onboarding is not completed on this path.
QCoro::Task<> WelcomeScreenState::_startIntroQuiz()
{
    QPointer<WelcomeScreenState> self(this);
    setBusy(true);
    if (const AnalyticsServicePtr analytics = this->analytics()) {
        co_await analytics->logQuizStart(QStringLiteral("all"), 5, QStringLiteral("showstopper"));
        if (!self)
            co_return;
    }
    QPointer<QuizProvider> provider(deps().quizProvider);
    co_await provider->startFirstQuiz();
    if (!self)
        co_return;
    setBusy(false);
    emit quizPrepared();
}

QCoro::Task<> WelcomeScreenState::_skipToHome()
{
    QPointer<WelcomeScreenState> self(this);
    setBusy(true);
    if (const AnalyticsServicePtr analytics = this->analytics()) {
        co_await analytics->logWelcomeSkipped();
        if (!self)
            co_return;
    }
    setBusy(false);
    completeOnboarding();
}

// Signals only a real change, so setting the same value twice is harmless to bindings.
void WelcomeScreenState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}
