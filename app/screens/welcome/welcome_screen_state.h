#pragma once

#include "links/analytics_link.h"
#include "providers/quiz_provider.h"
#include "services/shell/onboarding_service.h"
#include "utils/engine_services.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <qqmlregistration.h>

struct WelcomeScreenDeps {
    QPointer<QuizProvider> quizProvider;
    QPointer<OnboardingService> onboarding;
    // None in a build without analytics.
    QPointer<AnalyticsLink> analytics;
};

// The first-run welcome: start the intro quiz, or skip to the categories.
class WelcomeScreenState : public QObject, public ResolvedFromEngine<WelcomeScreenState, WelcomeScreenDeps> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    using QObject::QObject;

    static WelcomeScreenDeps resolveDeps(ServiceLocator &services);
    void takeDeps() {}

    bool busy() const { return m_busy; }

    // After the screen's first frame: logs "welcome_screen_shown".
    Q_INVOKABLE void shown();
    Q_INVOKABLE void startIntroQuiz();
    Q_INVOKABLE void skipToHome();
    // Completes onboarding; a store failure prints one debug line.
    Q_INVOKABLE void completeOnboarding();

signals:
    void busyChanged();
    // The first quiz is prepared (or its error recorded): the quiz page opens.
    void quizPrepared();

private:
    friend class WelcomeScreenProbe; // tests await the steps the buttons start

    QCoro::Task<> _startIntroQuiz();
    QCoro::Task<> _skipToHome();
    void setBusy(bool busy);
    AnalyticsServicePtr analytics() const;

    bool m_busy = false;
};
