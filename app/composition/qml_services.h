#pragma once

#include "providers/quiz_provider.h"
#include "services/account/account_service.h"
#include "links/settings_link.h"
#include "links/daily_challenge_link.h"
#include "providers/stats_provider.h"
#include "links/forum_link.h"
#include "links/community_link.h"
#include "links/referrals_link.h"
#include "links/analytics_link.h"
#include "links/play_data.h"
#include "links/learning_link.h"
#include "links/question_feedback_link.h"
#include "links/sources_link.h"
#include "services/photo/photo_assistance_service.h"
#include "services/platform/app_lifecycle.h"
#include "services/platform/system_appearance.h"
#include "services/referrals/referral_controller.h"
#include "services/share/share_card_service.h"
#include "services/shell/engagement_gate.h"
#include "services/shell/feedback_service.h"
#include "services/shell/first_frame_gate.h"
#include "services/shell/onboarding_service.h"
#include "services/shell/tab_controller_service.h"
#include "theme/tamsel_theme.h"
#include "theme/theme_provider.h"
#include "links/clock_link.h"
#include "links/random_link.h"
#include "utils/service_locator.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <qqmlregistration.h>

#include <memory>

class QJSEngine;
class QQmlEngine;

// What QML itself reads of the services attached to its engine:
// `Services.tabs`, `Services.themeProvider`, `Services.appearance`... C++
// owns them. A screen's state class takes its own services in C++ (see
// ResolvedFromEngine), not from here. A service is looked up when QML first
// reads it, so one made on first lookup is made then; one never provided
// reads as null. It also gives each engine's `TamselTheme` what it is made
// from.
class QmlServices : public QObject, public ThemeSource {
    Q_OBJECT
    Q_INTERFACES(ThemeSource)
    QML_NAMED_ELEMENT(Services)
    QML_SINGLETON
    Q_PROPERTY(FeedbackService *feedback READ feedback CONSTANT)
    Q_PROPERTY(ThemeProvider *themeProvider READ themeProvider CONSTANT)
    Q_PROPERTY(SystemAppearance *appearance READ appearance CONSTANT)
    Q_PROPERTY(AppLifecycle *lifecycle READ lifecycle CONSTANT)
    Q_PROPERTY(AnalyticsLink *analytics READ analytics CONSTANT)
    Q_PROPERTY(OnboardingService *onboarding READ onboarding CONSTANT)
    Q_PROPERTY(TabControllerService *tabs READ tabs CONSTANT)
    Q_PROPERTY(QuizProvider *quizProvider READ quizProvider CONSTANT)
    Q_PROPERTY(StatsProvider *statsProvider READ statsProvider CONSTANT)
    Q_PROPERTY(ReferralController *referrals READ referrals CONSTANT)
    Q_PROPERTY(QuestionFeedbackLink *questionFeedback READ questionFeedback CONSTANT)
    Q_PROPERTY(AccountService *account READ account CONSTANT)
    Q_PROPERTY(ShareCardService *shareCards READ shareCards CONSTANT)
    Q_PROPERTY(EngagementGate *engagement READ engagement CONSTANT)
    Q_PROPERTY(PlayDataLink *play READ play CONSTANT)
    Q_PROPERTY(SettingsLink *settings READ settings CONSTANT)
    Q_PROPERTY(DailyChallengeLink *daily READ daily CONSTANT)
    Q_PROPERTY(LearningLink *learning READ learning CONSTANT)
    Q_PROPERTY(PhotoAssistanceService *photoAssistance READ photoAssistance CONSTANT)
    Q_PROPERTY(ClockLink *clock READ clock CONSTANT)
    Q_PROPERTY(RandomLink *random READ random CONSTANT)
    // The bibliography, citations and the fact link.
    Q_PROPERTY(SourcesLink *sources READ sources CONSTANT)
    Q_PROPERTY(ForumLink *forum READ forum CONSTANT)
    // The referral page's consent controller and share sheet.
    Q_PROPERTY(ReferralsLink *referralsLink READ referralsLink CONSTANT)
    // The community board's services; null in a build without the board.
    Q_PROPERTY(CommunityLink *community READ community CONSTANT)
    // Open once the window's first frame is shown.
    Q_PROPERTY(FirstFrameGate *firstFrame READ firstFrame CONSTANT)
    // Where an unreadable preferences file was kept at this start; empty: none.
    Q_PROPERTY(QString damagedPreferencesCopy READ damagedPreferencesCopy CONSTANT)
public:
    explicit QmlServices(ServiceLocator &services);

    // Makes this the singleton that `engine` hands out, until detached.
    void attachTo(QQmlEngine *engine);
    void detachFrom(QQmlEngine *engine);

    // The singleton of `qmlEngine`: the one of the services attached to it;
    // null (with a critical message) when none are.
    static QmlServices *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    FeedbackService *feedback();
    ThemeProvider *themeProvider();
    SystemAppearance *appearance();
    AppLifecycle *lifecycle();
    AnalyticsLink *analytics();
    OnboardingService *onboarding();
    TabControllerService *tabs();
    QuizProvider *quizProvider();
    StatsProvider *statsProvider();
    ReferralController *referrals();
    QuestionFeedbackLink *questionFeedback();
    AccountService *account();
    ShareCardService *shareCards();
    EngagementGate *engagement();
    // Scores, questions, statistics and content for the home screen and quick modes.
    PlayDataLink *play();
    SettingsLink *settings();
    DailyChallengeLink *daily();
    // The learning pages' services; its learning part is null when none is registered.
    LearningLink *learning();
    PhotoAssistanceService *photoAssistance();
    // The real time and randomness for the states QML makes.
    ClockLink *clock();
    RandomLink *random();
    SourcesLink *sources();
    // The forum screens' link; its controller is none in a build without a forum.
    ForumLink *forum();
    ReferralsLink *referralsLink();
    CommunityLink *community();
    QString damagedPreferencesCopy();
    FirstFrameGate *firstFrame();

    Parts themeParts() override;

    // This object and every service it has handed out so far.
    QList<QObject *> exposedObjects();

private:
    template<typename T>
    T *lookUp();
    void handOut(QObject *object);

    // Its owner keeps the services alive for as long as this object lives.
    ServiceLocator &m_services;
    QList<QPointer<QObject>> m_handedOut;
};
