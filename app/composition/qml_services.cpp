#include "composition/qml_services.h"

#include "services/forum/forum_controller.h"
#include "services/community/events_service.h"
#include "services/referrals/public_referral_consent.h"

#include "services/analytics/analytics_service.h"
#include "composition/app_services.h"
#include "services/backend/device_id_service.h"
#include "config/build_config.h"
#include "services/backend/nakama_service.h"
#include "services/content/content_sync_service.h"
#include "services/content/question_service.h"
#include "services/content/refs_service.h"
#include "services/learning/published_learning_service.h"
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

LearningLink *QmlServices::learning()
{
    auto &locator = m_services.locator();
    if (!m_learning) {
        m_learning = std::make_unique<LearningLink>(LearningLink::Parts{
            .learning = locator.contains<PublishedLearningService>() ? m_services.get<PublishedLearningService>()
                                                                     : nullptr,
            .launcher = locator.contains<ChannelRegistry>()
                ? std::make_shared<UserFeedbackLauncher>(m_services.get<ChannelRegistry>())
                : nullptr,
            .analytics = locator.contains<AnalyticsService>() ? m_services.get<AnalyticsService>() : nullptr,
            .lifecycle = locator.contains<AppLifecycle>() ? m_services.get<AppLifecycle>() : nullptr,
            .questions = locator.contains<QuestionService>() ? m_services.get<QuestionService>() : nullptr,
            .contentSync = locator.contains<ContentSyncService>() ? m_services.get<ContentSyncService>() : nullptr,
            .clock = m_services.clock(),
        });
        handOut(m_learning.get());
    }
    return m_learning.get();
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

SourcesLink *QmlServices::sources()
{
    auto &locator = m_services.locator();
    if (!m_sources && locator.contains<AssetStore>() && locator.contains<ChannelRegistry>()) {
        std::shared_ptr<RefsService> refs = locator.contains<RefsService>() ? m_services.get<RefsService>() : nullptr;
        m_sources = std::make_unique<SourcesLink>(SourcesLink::Parts{
            .assets = m_services.get<AssetStore>(),
            .refs = refs,
            .learning = locator.contains<PublishedLearningService>() ? m_services.get<PublishedLearningService>()
                                                                     : nullptr,
            .launcher = std::make_shared<UserFeedbackLauncher>(m_services.get<ChannelRegistry>()),
            .doiResolver = refs ? refs->doiResolver() : RefsService::defaultDoiResolver(),
        });
        handOut(m_sources.get());
    }
    return m_sources.get();
}

namespace {

// The content sync service may be gone by the time the fetch runs.
QCoro::Task<std::optional<DailyForumSections>> fetchForumSections(std::weak_ptr<ContentSyncService> from)
{
    std::shared_ptr<ContentSyncService> sync = from.lock();
    if (!sync)
        co_return std::nullopt;
    QCoro::Task<std::optional<DailyForumSections>> fetching = sync->fetchForumSections();
    co_return co_await std::move(fetching);
}

} // namespace

ForumLink *QmlServices::forum()
{
    if (!m_forum) {
        auto &locator = m_services.locator();
        ForumLink::Parts parts;
        if (locator.contains<ForumController>())
            parts.controller = m_services.get<ForumController>();
        if (locator.contains<PreferencesStore>())
            parts.preferences = m_services.get<PreferencesStore>();
        if (locator.contains<ChannelRegistry>())
            parts.launcher = std::make_shared<UserFeedbackLauncher>(m_services.get<ChannelRegistry>());
        parts.clock = m_services.clock();
        if (locator.contains<ContentSyncService>()) {
            std::weak_ptr<ContentSyncService> sync = m_services.get<ContentSyncService>();
            parts.fetchSections = [sync] { return fetchForumSections(sync); };
        }
        m_forum = std::make_unique<ForumLink>(std::move(parts));
        handOut(m_forum.get());
    }
    return m_forum.get();
}

ReferralsLink *QmlServices::referralsLink()
{
    if (!m_referralsLink) {
        auto &locator = m_services.locator();
        std::shared_ptr<PublicReferralConsentController> consent;
        if (locator.contains<PublicReferralConsentController>())
            consent = m_services.get<PublicReferralConsentController>();
        std::shared_ptr<ChannelRegistry> channels;
        if (locator.contains<ChannelRegistry>())
            channels = m_services.get<ChannelRegistry>();
        m_referralsLink = std::make_unique<ReferralsLink>(std::move(consent), std::move(channels));
        handOut(m_referralsLink.get());
    }
    return m_referralsLink.get();
}

CommunityLink *QmlServices::community()
{
    auto &locator = m_services.locator();
    if (!m_community && locator.contains<EventsService>() && locator.contains<NakamaService>()) {
        std::shared_ptr<UserFeedbackLauncher> launcher;
        if (locator.contains<ChannelRegistry>())
            launcher = std::make_shared<UserFeedbackLauncher>(m_services.get<ChannelRegistry>());
        m_community = std::make_unique<CommunityLink>(m_services.get<EventsService>(), m_services.get<NakamaService>(),
                                                      std::move(launcher));
        handOut(m_community.get());
    }
    return m_community.get();
}

QString QmlServices::damagedPreferencesCopy()
{
    if (!m_services.locator().contains<PreferencesStore>())
        return {};
    return m_services.get<PreferencesStore>()->damagedCopy().value_or(QString());
}

FirstFrameGate *QmlServices::firstFrame()
{
    FirstFrameGate *gate = m_services.firstFrame();
    handOut(gate);
    return gate;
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

QuizRoomTransportLink *QmlServices::roomTransport()
{
    if (!m_roomTransport && m_services.locator().contains<QuizRoomTransport>()) {
        m_roomTransport = std::make_unique<QuizRoomTransportLink>(m_services.get<QuizRoomTransport>());
        handOut(m_roomTransport.get());
    }
    return m_roomTransport.get();
}

QuestionServiceLink *QmlServices::questions()
{
    if (!m_questions && m_services.locator().contains<QuestionService>()) {
        m_questions = std::make_unique<QuestionServiceLink>(m_services.get<QuestionService>());
        handOut(m_questions.get());
    }
    return m_questions.get();
}
