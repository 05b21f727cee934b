/*
 * Registers one factory for each link type, which gathers the link's services from the locator
 * when that link is first looked up. Registration creates nothing, so it can run before the
 * services exist. Where a link cannot do without certain services, its factory returns null if one
 * is not registered; optional parts are passed on as null instead. The factories keep a plain
 * pointer to the locator and must not run once it is gone.
 */
#include "composition/link_registry.h"

#include "config/build_config.h"
#include "links/analytics_link.h"
#include "links/clock_link.h"
#include "links/community_link.h"
#include "links/daily_challenge_link.h"
#include "links/forum_link.h"
#include "links/learning_link.h"
#include "links/play_data.h"
#include "links/question_feedback_link.h"
#include "links/random_link.h"
#include "links/referrals_link.h"
#include "links/settings_link.h"
#include "links/sources_link.h"
#include "message_channel.h"
#include "providers/stats_provider.h"
#include "services/account/account_service.h"
#include "services/analytics/analytics_service.h"
#include "services/backend/device_id_service.h"
#include "services/backend/nakama_service.h"
#include "services/community/events_service.h"
#include "services/content/content_sync_service.h"
#include "services/content/question_service.h"
#include "services/content/refs_service.h"
#include "services/forum/forum_controller.h"
#include "services/learning/published_learning_service.h"
#include "services/platform/app_lifecycle.h"
#include "services/progress/score_service.h"
#include "services/progress/stats_service.h"
#include "services/referrals/public_referral_consent.h"
#include "services/rooms/quiz_room_transport.h"
#include "services/share/share_card_service.h"
#include "services/shell/feedback_service.h"
#include "services/shell/notification_service.h"
#include "services/shell/user_feedback_launcher.h"
#include "services/storage/asset_store.h"
#include "services/storage/preferences_store.h"
#include "utils/clock.h"
#include "utils/random_source.h"
#include "utils/service_locator.h"

namespace {

// The content sync service may be gone by the time the fetch runs.
QCoro::Task<std::optional<DailyForumSections>> fetchForumSections(std::weak_ptr<ContentSyncService> from)
{
    // Locked once and held in the coroutine frame, so the service stays alive until the fetch has
    // finished even if the locator lets go of it meanwhile. A service already gone gives nullopt
    // rather than an error.
    std::shared_ptr<ContentSyncService> sync = from.lock();
    if (!sync)
        co_return std::nullopt;
    QCoro::Task<std::optional<DailyForumSections>> fetching = sync->fetchForumSections();
    co_return co_await std::move(fetching);
}

// Gives null when there is no channel registry. Links that list ChannelRegistry in their check
// therefore get a launcher, while the learning, forum and community links may receive null. Each
// call makes a new launcher; they are not shared.
std::shared_ptr<UserFeedbackLauncher> launcherFrom(ServiceLocator &locator)
{
    auto channels = locator.find<ChannelRegistry>();
    return channels ? std::make_shared<UserFeedbackLauncher>(std::move(channels)) : nullptr;
}

// The fold stops at the first type that is not registered. Asking this first lets a factory answer
// null where get() would throw ServiceNotFound.
template<typename... T>
bool all(ServiceLocator &locator)
{
    return (locator.contains<T>() && ...);
}

// Kept until the services go: pages hold them for as long as they live.
template<typename T>
void link(ServiceLocator &locator, std::function<std::shared_ptr<T>()> factory)
{
    locator.registerFactory<T>(std::move(factory), false);
}

} // namespace

void registerLinks(ServiceLocator &locator, std::function<std::shared_ptr<Clock>()> clock)
{
    ServiceLocator *services = &locator;
    // The clock function is called when the link is made, not now. With a fixed clock in the
    // options, a link first looked up after compose() gets the fixed one; a link made earlier
    // keeps the system clock, since it is not made again.
    link<ClockLink>(locator, [clock] { return std::make_shared<ClockLink>(clock()); });
    link<RandomLink>(locator, [] { return std::make_shared<RandomLink>(RandomSource::secure()); });
    link<AnalyticsLink>(locator, [services]() -> std::shared_ptr<AnalyticsLink> {
        auto analytics = services->find<AnalyticsService>();
        return analytics ? std::make_shared<AnalyticsLink>(std::move(analytics)) : nullptr;
    });
    // The return type is written out because the early `return nullptr` and the later make_shared
    // have different types, which a lambda cannot deduce into one.
    link<QuestionFeedbackLink>(locator, [services]() -> std::shared_ptr<QuestionFeedbackLink> {
        if (!all<ContentSyncService, DeviceIdService, AnalyticsService, ChannelRegistry>(*services))
            return nullptr;
        // PreferencesStore is not part of the check above, so without it get() would throw instead
        // of the link being null. The AppServices constructor provides it before it registers the
        // links.
        return std::make_shared<QuestionFeedbackLink>(QuestionFeedbackLink::Parts{
            .contentSync = services->get<ContentSyncService>(),
            .deviceIds = services->get<DeviceIdService>(),
            .analytics = services->get<AnalyticsService>(),
            .launcher = launcherFrom(*services),
            .preferences = services->get<PreferencesStore>(),
        });
    });
    link<PlayDataLink>(locator, [services, clock]() -> std::shared_ptr<PlayDataLink> {
        if (!all<QuestionService, ScoreService, StatsService, ContentSyncService>(*services))
            return nullptr;
        PlayData data = PlayData::fromServices(services->get<QuestionService>(), services->get<ScoreService>(),
                                               services->get<StatsService>(), services->get<ContentSyncService>(), clock());
        // fromServices() takes no random source, so it is set on the data before the data is moved
        // into the link.
        data.random = RandomSource::secure();
        return std::make_shared<PlayDataLink>(std::move(data));
    });
    link<SettingsLink>(locator, [services, clock]() -> std::shared_ptr<SettingsLink> {
        if (!all<NakamaService, AccountService, ContentSyncService, NotificationService, ChannelRegistry>(*services))
            return nullptr;
        // The deletion origin is taken straight from the build configuration, so options passed to
        // compose() do not change it.
        return std::make_shared<SettingsLink>(SettingsLink::Parts{
            .session = services->get<NakamaService>(),
            .account = services->get<AccountService>(),
            .contentSync = services->get<ContentSyncService>(),
            .notifications = services->get<NotificationService>(),
            .preferences = services->get<PreferencesStore>(),
            .launcher = launcherFrom(*services),
            .clock = clock(),
            .random = RandomSource::secure(),
            .deletionOrigin = QString::fromUtf8(BuildConfig::identityProviderOrigin),
        });
    });
    link<DailyChallengeLink>(locator, [services, clock]() -> std::shared_ptr<DailyChallengeLink> {
        if (!all<StatsService, StatsProvider, QuestionService, ContentSyncService, DeviceIdService, FeedbackService,
                 AnalyticsService, ChannelRegistry>(*services))
            return nullptr;
        // Asking for StatsProvider here can be what creates it, and that also starts its
        // initialisation or ties it to the first frame. Share cards are fetched with find() and
        // are not in the check, so the link is still made without them.
        return std::make_shared<DailyChallengeLink>(DailyChallengeLink::Parts{
            .stats = services->get<StatsService>(),
            .statsProvider = services->get<StatsProvider>(),
            .questions = services->get<QuestionService>(),
            .contentSync = services->get<ContentSyncService>(),
            .deviceIds = services->get<DeviceIdService>(),
            .feedback = services->get<FeedbackService>(),
            .analytics = services->get<AnalyticsService>(),
            .clock = clock(),
            .launcher = launcherFrom(*services),
            .shareCards = services->find<ShareCardService>(),
        });
    });
    // No service is required: each one is looked up with find() and may be null, so this factory
    // always returns a link and the link has to cope with absent parts.
    link<LearningLink>(locator, [services, clock] {
        return std::make_shared<LearningLink>(LearningLink::Parts{
            .learning = services->find<PublishedLearningService>(),
            .launcher = launcherFrom(*services),
            .analytics = services->find<AnalyticsService>(),
            .lifecycle = services->find<AppLifecycle>(),
            .questions = services->find<QuestionService>(),
            .contentSync = services->find<ContentSyncService>(),
            .clock = clock(),
        });
    });
    link<SourcesLink>(locator, [services]() -> std::shared_ptr<SourcesLink> {
        if (!all<AssetStore, ChannelRegistry>(*services))
            return nullptr;
        // Looked up once because two parts depend on it: the references themselves and the
        // resolver. Without the service the link is still made, with null references and the
        // default resolver.
        std::shared_ptr<RefsService> refs = services->find<RefsService>();
        return std::make_shared<SourcesLink>(SourcesLink::Parts{
            .assets = services->get<AssetStore>(),
            .refs = refs,
            .learning = services->find<PublishedLearningService>(),
            .launcher = launcherFrom(*services),
            .doiResolver = refs ? refs->doiResolver() : RefsService::defaultDoiResolver(),
        });
    });
    link<ForumLink>(locator, [services, clock] {
        ForumLink::Parts parts;
        parts.controller = services->find<ForumController>();
        parts.preferences = services->find<PreferencesStore>();
        parts.launcher = launcherFrom(*services);
        parts.clock = clock();
        if (services->contains<ContentSyncService>()) {
            // Held weakly because this link stays until the services go and should not prolong the
            // content sync's life. Without a registered content sync, fetchSections remains an
            // empty function, which differs from a fetch that yields nullopt.
            std::weak_ptr<ContentSyncService> sync = services->get<ContentSyncService>();
            parts.fetchSections = [sync] { return fetchForumSections(sync); };
        }
        return std::make_shared<ForumLink>(std::move(parts));
    });
    link<ReferralsLink>(locator, [services] {
        return std::make_shared<ReferralsLink>(services->find<PublicReferralConsentController>(),
                                               services->find<ChannelRegistry>());
    });
    link<CommunityLink>(locator, [services]() -> std::shared_ptr<CommunityLink> {
        if (!all<EventsService, NakamaService>(*services))
            return nullptr;
        // The channel registry is not among the two required services, so the launcher passed here
        // may be null.
        return std::make_shared<CommunityLink>(services->get<EventsService>(), services->get<NakamaService>(),
                                               launcherFrom(*services));
    });
}
