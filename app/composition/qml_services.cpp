#include "composition/qml_services.h"

#include "services/analytics/analytics_service.h"
#include "composition/app_services.h"
#include "services/backend/device_id_service.h"
#include "config/build_config.h"
#include "services/backend/nakama_service.h"
#include "services/content/content_sync_service.h"
#include "services/content/question_service.h"
#include "services/progress/score_service.h"
#include "services/progress/stats_service.h"
#include "services/shell/notification_service.h"
#include "utils/clock.h"
#include "utils/random_source.h"
#include "services/shell/user_feedback_launcher.h"
#include "services/storage/asset_store.h"
#include "services/storage/preferences_store.h"
#include "message_channel.h"
#include "utils/log.h"

#include <QJSEngine>
#include <QQmlEngine>

QmlServices::QmlServices(AppServices &services) : m_services(services)
{
}

QmlServices *QmlServices::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    AppServices *services = AppServices::attachedTo(qmlEngine);
    QmlServices *qml = services ? services->qml() : nullptr;
    if (!qml) {
        qCCritical(lcUi) << "Services: no services are attached to this QML engine";
        return nullptr;
    }
    QJSEngine::setObjectOwnership(qml, QJSEngine::CppOwnership);
    return qml;
}

template<typename T>
T *QmlServices::lookUp()
{
    if (!m_services.locator().contains<T>())
        return nullptr;
    T *service = m_services.get<T>().get();
    handOut(service);
    return service;
}

void QmlServices::handOut(QObject *object)
{
    // C++ owns what QML is handed: the engine's collector must never delete it.
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    if (!m_handedOut.contains(object))
        m_handedOut.append(object);
}

FeedbackService *QmlServices::feedback()
{
    return lookUp<FeedbackService>();
}

ThemeProvider *QmlServices::themeProvider()
{
    return lookUp<ThemeProvider>();
}

SystemAppearance *QmlServices::appearance()
{
    return lookUp<SystemAppearance>();
}

AppLifecycle *QmlServices::lifecycle()
{
    return lookUp<AppLifecycle>();
}

OnboardingService *QmlServices::onboarding()
{
    return lookUp<OnboardingService>();
}

TabControllerService *QmlServices::tabs()
{
    return lookUp<TabControllerService>();
}

ShareCardService *QmlServices::shareCards()
{
    return lookUp<ShareCardService>();
}

EngagementGate *QmlServices::engagement()
{
    return lookUp<EngagementGate>();
}

QuizProvider *QmlServices::quizProvider()
{
    return lookUp<QuizProvider>();
}

StatsProvider *QmlServices::statsProvider()
{
    return lookUp<StatsProvider>();
}

ReferralController *QmlServices::referrals()
{
    return lookUp<ReferralController>();
}

AccountService *QmlServices::account()
{
    return lookUp<AccountService>();
}

AnalyticsLink *QmlServices::analytics()
{
    if (!m_analytics && m_services.locator().contains<AnalyticsService>()) {
        m_analytics = std::make_unique<AnalyticsLink>(m_services.get<AnalyticsService>());
        handOut(m_analytics.get());
    }
    return m_analytics.get();
}

QuestionFeedbackLink *QmlServices::questionFeedback()
{
    auto &locator = m_services.locator();
    if (!m_questionFeedback && locator.contains<ContentSyncService>() && locator.contains<DeviceIdService>()
        && locator.contains<AnalyticsService>() && locator.contains<ChannelRegistry>()) {
        m_questionFeedback = std::make_unique<QuestionFeedbackLink>(QuestionFeedbackLink::Parts{
            .contentSync = m_services.get<ContentSyncService>(),
            .deviceIds = m_services.get<DeviceIdService>(),
            .analytics = m_services.get<AnalyticsService>(),
            .launcher = std::make_shared<UserFeedbackLauncher>(m_services.get<ChannelRegistry>()),
            .preferences = m_services.get<PreferencesStore>(),
        });
        handOut(m_questionFeedback.get());
    }
    return m_questionFeedback.get();
}

PlayDataLink *QmlServices::play()
{
    auto &locator = m_services.locator();
    if (!m_play && locator.contains<QuestionService>() && locator.contains<ScoreService>()
        && locator.contains<StatsService>() && locator.contains<ContentSyncService>()) {
        PlayData data = PlayData::fromServices(m_services.get<QuestionService>(), m_services.get<ScoreService>(),
            m_services.get<StatsService>(), m_services.get<ContentSyncService>(), m_services.clock());
        data.random = RandomSource::secure();
        m_play = std::make_unique<PlayDataLink>(std::move(data));
        handOut(m_play.get());
    }
    return m_play.get();
}

SettingsLink *QmlServices::settings()
{
    auto &locator = m_services.locator();
    if (!m_settings && locator.contains<NakamaService>() && locator.contains<AccountService>()
        && locator.contains<ContentSyncService>() && locator.contains<NotificationService>()
        && locator.contains<ChannelRegistry>()) {
        m_settings = std::make_unique<SettingsLink>(SettingsLink::Parts{
            .session = m_services.get<NakamaService>(),
            .account = m_services.get<AccountService>(),
            .contentSync = m_services.get<ContentSyncService>(),
            .notifications = m_services.get<NotificationService>(),
            .preferences = m_services.get<PreferencesStore>(),
            .launcher = std::make_shared<UserFeedbackLauncher>(m_services.get<ChannelRegistry>()),
            .clock = m_services.clock(),
            .random = RandomSource::secure(),
            .deletionOrigin = QString::fromUtf8(BuildConfig::identityProviderOrigin),
        });
        handOut(m_settings.get());
    }
    return m_settings.get();
}

DailyChallengeLink *QmlServices::daily()
{
    auto &locator = m_services.locator();
    if (!m_daily && locator.contains<StatsService>() && locator.contains<StatsProvider>()
        && locator.contains<QuestionService>() && locator.contains<ContentSyncService>()
        && locator.contains<DeviceIdService>() && locator.contains<FeedbackService>()
        && locator.contains<AnalyticsService>() && locator.contains<ChannelRegistry>()) {
        m_daily = std::make_unique<DailyChallengeLink>(DailyChallengeLink::Parts{
            .stats = m_services.get<StatsService>(),
            .statsProvider = m_services.get<StatsProvider>(),
            .questions = m_services.get<QuestionService>(),
            .contentSync = m_services.get<ContentSyncService>(),
            .deviceIds = m_services.get<DeviceIdService>(),
            .feedback = m_services.get<FeedbackService>(),
            .analytics = m_services.get<AnalyticsService>(),
            .clock = m_services.clock(),
            .launcher = std::make_shared<UserFeedbackLauncher>(m_services.get<ChannelRegistry>()),
            .shareCards = locator.contains<ShareCardService>() ? m_services.get<ShareCardService>() : nullptr,
        });
        handOut(m_daily.get());
    }
    return m_daily.get();
}

ThemeSource::Parts QmlServices::themeParts()
{
    return Parts{.provider = m_services.get<ThemeProvider>(),
                 .appearance = m_services.get<SystemAppearance>().get(),
                 .assets = m_services.get<AssetStore>()};
}

PhotoAssistanceService *QmlServices::photoAssistance()
{
    return lookUp<PhotoAssistanceService>();
}

ClockLink *QmlServices::clock()
{
    if (!m_clock) {
        m_clock = std::make_unique<ClockLink>(m_services.clock());
        handOut(m_clock.get());
    }
    return m_clock.get();
}

RandomLink *QmlServices::random()
{
    if (!m_random) {
        m_random = std::make_unique<RandomLink>(RandomSource::secure());
        handOut(m_random.get());
    }
    return m_random.get();
}

QString QmlServices::damagedPreferencesCopy()
{
    if (!m_services.locator().contains<PreferencesStore>())
        return {};
    return m_services.get<PreferencesStore>()->damagedCopy().value_or(QString());
}

QList<QObject *> QmlServices::exposedObjects()
{
    QList<QObject *> objects{this};
    for (const QPointer<QObject> &object : std::as_const(m_handedOut)) {
        if (object)
            objects.append(object.get());
    }
    return objects;
}
