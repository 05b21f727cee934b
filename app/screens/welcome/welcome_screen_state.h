#pragma once

#include "providers/quiz_provider.h"
#include "links/analytics_link.h"
#include "services/shell/onboarding_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <qqmlregistration.h>

// The first-run welcome: start the intro quiz, or skip to the categories.
class WelcomeScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AnalyticsLink *analytics MEMBER m_analytics NOTIFY servicesChanged)
    Q_PROPERTY(QuizProvider *quizProvider MEMBER m_quizProvider NOTIFY servicesChanged)
    Q_PROPERTY(OnboardingService *onboarding MEMBER m_onboarding NOTIFY servicesChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    using QObject::QObject;

    bool busy() const { return m_busy; }

    // After the screen's first frame: logs "welcome_screen_shown".
    Q_INVOKABLE void shown();
    Q_INVOKABLE void startIntroQuiz();
    Q_INVOKABLE void skipToHome();
    // Completes onboarding; a store failure prints one debug line.
    Q_INVOKABLE void completeOnboarding();

signals:
    void servicesChanged();
    void busyChanged();
    // The first quiz is prepared (or its error recorded): the quiz page opens.
    void quizPrepared();

private:
    friend class WelcomeScreenProbe; // tests await the steps the buttons start

    QCoro::Task<> _startIntroQuiz();
    QCoro::Task<> _skipToHome();
    void setBusy(bool busy);

    QPointer<AnalyticsLink> m_analytics;
    QPointer<QuizProvider> m_quizProvider;
    QPointer<OnboardingService> m_onboarding;
    bool m_busy = false;
};
