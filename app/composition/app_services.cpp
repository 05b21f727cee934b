/*
 * Builds the app's long-lived services in two stages and takes them down again. The constructor
 * puts the foundation into one locator, along with factories that wait for a lookup; compose()
 * then fills the empty options, creates the backend, content and progress services and publishes
 * them. Some are ready objects, others sit behind factories that run when first asked for.
 * compose() must come before queueStartupTasks(), while attachTo() ties the same locator to one
 * QML engine. The released flag given at registration decides whether a service goes in
 * releaseViewTree() or stays until dispose().
 */
#include "composition/app_services.h"

#include "message_channel.h"
#include "providers/quiz_provider.h"
#include "providers/stats_provider.h"
#include "services/analytics/analytics_service.h"
#include "services/backend/device_id_service.h"
#include "services/community/events_service.h"
#include "services/content/question_service.h"
#include "services/content/refs_service.h"
#include "services/food/food_review_gameplay_erasure.h"
#include "services/forum/forum_controller.h"
#include "services/learning/published_learning_service.h"
#include "services/photo/photo_assistance_service.h"
#include "services/platform/app_lifecycle.h"
#include "services/platform/system_appearance.h"
#include "services/referrals/public_referral_consent.h"
#include "services/referrals/referral_controller.h"
#include "composition/link_registry.h"
#include "composition/qml_services.h"
#include "services/rooms/nakama_relayed_transport.h"
#include "services/progress/score_service.h"
#include "services/progress/stats_service.h"
#include "services/share/share_card_service.h"
#include "services/shell/engagement_gate.h"
#include "composition/engagement_wiring.h"
#include "services/shell/feedback_service.h"
#include "services/shell/haptics.h"
#include "services/shell/notification_service.h"
#include "services/shell/onboarding_service.h"
#include "services/shell/tab_controller_service.h"
#include "services/storage/asset_store.h"
#include "services/storage/preferences_store.h"
#include "services/storage/secure_store.h"
#include "theme/theme_provider.h"
#include "utils/clock.h"
#include "utils/engine_services.h"
#include "utils/guarded_start.h"
#include "utils/random_source.h"
#include "widgets/engagement_asks/rate_prompt_ask.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QTimer>

namespace {
// The dynamic property of a QML engine that holds its services.
constexpr const char *kEngineProperty = "_tamselAppServices";
} // namespace

AppServices::Foundation AppServices::forApp(const QString &assetsPath, std::shared_ptr<ChannelRegistry> channels)
{
    // Kept in a variable because watchDesktop() has to be called on it before the pointer is moved
    // into the foundation.
    auto appearance = std::make_shared<SystemAppearance>();
    appearance->watchDesktop();
    return Foundation{
        .preferences = PreferencesStore::openFile(PreferencesStore::defaultPath()),
        .assets = std::make_shared<AssetStore>(assetsPath.isEmpty() ? AssetStore::libraryAssetsFolder() : assetsPath),
        .channels = std::move(channels),
        .lifecycle = AppLifecycle::followingApplication(),
        .appearance = std::move(appearance),
    };
}

// A missing part makes requireService throw out of the constructor, so no AppServices exists and
// its destructor does not run; the members already built, the locator among them, are destroyed by
// the language. Preferences, assets and channels are taken out first because the factories below
// capture them.
AppServices::AppServices(Foundation foundation, QObject *parent) : QObject(parent)
{
    auto preferences = requireService(std::move(foundation.preferences), "PreferencesStore");
    auto assets = requireService(std::move(foundation.assets), "AssetStore");
    auto channels = requireService(std::move(foundation.channels), "ChannelRegistry");
    // The foundation outlives the view tree.
    m_locator.provide(preferences, false);
    m_locator.provide(assets, false);
    m_locator.provide(channels, false);
    m_locator.provide(requireService(std::move(foundation.lifecycle), "AppLifecycle"), false);
    m_locator.provide(requireService(std::move(foundation.appearance), "SystemAppearance"), false);
    // Both wait for their first lookup; the theme provider goes with the view tree.
    m_locator.registerFactory<ThemeProvider>([preferences] { return std::make_shared<ThemeProvider>(preferences); });
    // The last argument, false, keeps this service when the view tree goes, unlike the theme
    // provider above. The random source and the haptics are made inside the factory, so they cost
    // nothing until the first lookup.
    m_locator.registerFactory<FeedbackService>(
        [preferences, assets, channels] {
            return std::make_shared<FeedbackService>(preferences, RandomSource::secure(),
                                                     std::make_shared<DesktopHaptics>(), assets, channels);
        },
        false);
    m_locator.registerFactory<ShareCardService>(
        [assets, channels] { return std::make_shared<ShareCardService>(channels, assets); }, false);
    // Held here; looked up like the rest.
    m_locator.provide(std::shared_ptr<FirstFrameGate>(&m_firstFrame, [](FirstFrameGate *) {}), false);
    // The clock goes in as a function because compose() has not run yet and may still replace
    // m_clock. Handing over the pointer itself would tie the links to the system clock even where
    // the options name another.
    registerLinks(m_locator, [this] { return m_clock; });
}

// Only the session and account options are read from the build. The fields left empty, including
// the ones not named here, are what compose() takes as a request for its defaults, so a caller can
// change one field of the result and leave the rest.
AppServices::RootOptions AppServices::rootOptionsForApp()
{
    return RootOptions{.session = NakamaServiceOptions::fromBuild(),
                       .account = AccountServiceOptions::fromBuild(nullptr),
                       .contentSync = {},
                       .firstQuizIds = {},
                       .syncContent = {}};
}

// Takes one of three routes. Kind::existing stores the object at once. Otherwise a given factory
// is registered, as for ForumController, whose `existing` is empty. With no factory, the finished
// object is wrapped in one that returns it: AccountService is built in compose() but reaches the
// locator through its first lookup. Kind::dependent behaves here exactly like onFirstLookup; the
// difference is only in the record.
template<typename T>
void AppServices::publish(const char *type, Registration::Kind kind, bool changeNotifying, bool released,
                          std::shared_ptr<T> existing, std::function<std::shared_ptr<T>()> factory)
{
    if (kind == Registration::Kind::existing)
        m_locator.provide(std::move(existing), released);
    else if (factory)
        m_locator.registerFactory<T>(std::move(factory), released);
    else
        m_locator.registerFactory<T>([existing] { return existing; }, released);
    // The type name and changeNotifying are only recorded for registrations(); they do not change
    // how the locator treats the service. The order of these records is the order of the publish
    // calls.
    m_registrations.append(Registration{type, kind, changeNotifying, released});
}

// Runs in three passes whose order matters: empty options are filled, then the services are
// constructed, then published. Each options struct is moved into its service, so a default set
// after that point would be lost. m_composed is set before the checks of `started`, so a call that
// throws still counts as the one call allowed.
void AppServices::compose(Started started, RootOptions options)
{
    Q_ASSERT(!m_composed);
    m_composed = true;
    auto deviceIds = requireService(std::move(started.deviceIds), "DeviceIdService");
    auto analytics = requireService(std::move(started.analytics), "AnalyticsService");
    auto onboarding = requireService(std::move(started.onboarding), "OnboardingService");
    auto preferences = get<PreferencesStore>();
    auto assets = get<AssetStore>();
    // The real time (unless a test fixes the day) and randomness, handed to
    // every service that needs them.
    const auto clock = options.clock ? options.clock : Clock::system();
    // Must be set before a link is first looked up, since the links registered in the constructor
    // read this member when they are made.
    m_clock = clock;
    const auto random = RandomSource::secure();
    using Kind = Registration::Kind;

    // From here each field is filled only when the caller left it empty. For example, with
    // options.clock fixed and options.session.clock set to another clock, the session keeps its
    // own while the account and the content sync get the fixed one.
    if (!options.session.preferences)
        options.session.preferences = preferences;
    if (!options.session.secureStore)
        options.session.secureStore = std::make_shared<SecureStore>(get<ChannelRegistry>());
    if (!options.account.channels)
        options.account.channels = get<ChannelRegistry>();
    if (!options.contentSync.preferences)
        options.contentSync.preferences = preferences;
    if (!options.session.clock)
        options.session.clock = clock;
    if (!options.session.random)
        options.session.random = random;
    if (!options.account.clock)
        options.account.clock = clock;
    if (!options.account.random)
        options.account.random = random;
    if (!options.contentSync.clock)
        options.contentSync.clock = clock;
    // The gameplay deletion tells the photo flows through it; not one of the
    // published services, but looked up like them.
    auto erasure = std::make_shared<FoodReviewGameplayErasure>();
    m_locator.provide(erasure, false);
    // Has to happen before the content sync options are moved away below. The photo factory
    // further down captures the same object, and that sharing is what connects the two sides; a
    // second instance would leave them unaware of each other.
    options.contentSync.erasure = erasure;

    // Photo readings sign in as the account service does.
    const QString redirectUri = options.account.redirectUri;

    // Created in this order.
    auto session = std::make_shared<NakamaService>(deviceIds, std::move(options.session));
    // Held as the interface type because it is published and looked up as QuizRoomTransport. It
    // takes the session, as do the account, the content sync and the events service, so the
    // session is created ahead of them all.
    std::shared_ptr<QuizRoomTransport> roomTransport
        = std::make_shared<NakamaRelayedTransport>(session, NakamaRelayedTransportOptions{.clock = clock});
    // This moves the account options away; redirectUri was copied out above because the photo
    // factory still needs it afterwards.
    auto account = std::make_shared<AccountService>(session, std::move(options.account));
    auto contentSync = std::make_shared<ContentSyncService>(session, std::move(options.contentSync));
    auto events = std::make_shared<EventsService>(session, preferences);
    auto tabs = std::make_shared<TabControllerService>(
        TabIndex::home, QStringLiteral("tap"), nullptr,
        options.visibleTabs.isEmpty() ? TabIndex::visibleTopLevelTabs() : options.visibleTabs);
    auto notifications = std::make_shared<NotificationService>(preferences);
    auto questions = std::make_shared<QuestionService>(assets, preferences, clock, random);
    // The reader comes from the content sync, which therefore has to exist already. It is assigned
    // before the question service is published, so a lookup cannot return a bank that lacks it.
    questions->cachedBundleReader = contentSync->cachedBundleReader();
    auto refs = std::make_shared<RefsService>(assets);
    auto gate = std::make_shared<EngagementGate>(std::make_shared<AnalyticsEngagementReporter>(analytics));
    auto stats = std::make_shared<StatsService>(preferences, clock);
    auto scores = std::make_shared<ScoreService>(preferences, clock);
    // The ask receives the same statistics and score objects that are published below, so it
    // judges the progress the rest of the app records. They must be created before this line.
    gate->registerAsk(std::make_shared<RatePromptAsk>(std::make_shared<StoredRatePromptProgress>(stats, scores),
                                                      preferences, clock,
                                                      std::make_shared<DesktopStoreReview>()));
    m_syncContent = options.syncContent;
    if (!m_syncContent) {
        // m_syncContent is a member and would keep the content sync alive if it held a shared
        // pointer. The QPointer turns null when the service is destroyed, and the task then
        // answers false, meaning that nothing was stored.
        QPointer<ContentSyncService> sync(contentSync.get());
        m_syncContent = [sync]() -> QCoro::Task<bool> {
            if (!sync)
                co_return false;
            co_return co_await sync->syncIfNewer();
        };
    }

    // Then published in this order.
    publish<AnalyticsService>("AnalyticsService", Kind::existing, false, false, analytics);
    publish<DeviceIdService>("DeviceIdService", Kind::existing, false, false, deviceIds);
    publish<NakamaService>("NakamaService", Kind::existing, false, false, session);
    publish<QuizRoomTransport>("QuizRoomTransport", Kind::onFirstLookup, false, true, roomTransport);
    // Its leave runs on after the view tree went; the transport is kept until it ends.
    m_locator.setDisposer<QuizRoomTransport>([roomTransport](QuizRoomTransport &) {
        // A disposer returns at once while dispose() is a coroutine, so it is started and not
        // awaited. The reference parameter stays unused because it would keep nothing alive.
        startGuarded("room transport disposal", [roomTransport]() -> QCoro::Task<> { co_await roomTransport->dispose(); });
    });
    publish<AccountService>("AccountService", Kind::onFirstLookup, true, true, account);
    // The forum, photo and referral factories below capture the account too, so letting go of the
    // locator's pointer need not destroy it. Calling dispose() ends its work at a known moment
    // instead of whenever the last holder goes.
    m_locator.setDisposer<AccountService>([](auto &service) { service.dispose(); });
    publish<EngagementGate>("EngagementGate", Kind::existing, false, false, gate);
    publish<ContentSyncService>("ContentSyncService", Kind::onFirstLookup, false, false, contentSync);
    publish<PublishedLearningService>("PublishedLearningService", Kind::onFirstLookup, false, false, {},
                                      [contentSync, preferences] {
                                          return std::make_shared<PublishedLearningService>(contentSync, preferences);
                                      });
    publish<EventsService>("EventsService", Kind::existing, false, false, events);
    // Looked up now and captured by value, so the factories below keep using this lifecycle
    // whatever the locator holds when they run.
    auto lifecycle = get<AppLifecycle>();
    const auto forumEndpoints = options.forumEndpoints;
    publish<ForumController>("ForumController", Kind::onFirstLookup, true, true, {},
                             [account, session, preferences, lifecycle, clock, random, forumEndpoints] {
                                 // Starts from the build's options and then overrides them.
                                 // forumEndpoints carries both addresses, so the signed-in channel
                                 // and the public reader are switched together. None of this is
                                 // read until the forum is first looked up.
                                 ForumChannelOptions channel = ForumChannelOptions::fromBuild();
                                 PublicForumReaderOptions readerOptions = PublicForumReaderOptions::fromBuild(lifecycle, clock);
                                 if (forumEndpoints) {
                                     channel.endpoint = forumEndpoints->nativeEndpoint;
                                     readerOptions.endpoint = forumEndpoints->publicEndpoint;
                                 }
                                 auto transport = std::make_shared<NativeForumTransport>(
                                     std::make_shared<AccountServicePort>(account),
                                     std::make_shared<NakamaSessionPort>(session), channel);
                                 auto reader = std::make_shared<PublicForumReader>(readerOptions);
                                 ForumController::Options forum{
                                     .preferences = preferences,
                                     .custodyChain = std::make_shared<SerialQueue>(),
                                     .lifecycle = lifecycle,
                                     .clock = clock,
                                     .random = random,
                                 };
                                 return std::make_shared<ForumController>(true, std::move(reader),
                                                                          std::move(transport), std::move(forum));
                             });
    m_locator.setDisposer<ForumController>([](auto &controller) { controller.dispose(); });
    // The scan screens install their photo assistance from it.
    const auto channels = get<ChannelRegistry>();
    const auto photoOrigins = options.photoOrigins;
    // Registered with the locator directly instead of through publish(), so registrations() does
    // not list it. The final true lets it go with the view tree.
    m_locator.registerFactory<PhotoAssistanceService>(
        [account, session, channels, lifecycle, photoOrigins, erasure, clock, random, redirectUri] {
            auto environment = ProductionAssistance::Environment::fromBuild(channels, lifecycle, erasure, clock, random);
            // The redirect address replaces the build's in every case, whereas the two origins are
            // replaced only as a pair, when the options give them.
            environment.redirectUri = redirectUri;
            if (photoOrigins) {
                environment.backendOrigin = photoOrigins->backend;
                environment.photoReadingOrigin = photoOrigins->reading;
            }
            return std::make_shared<PhotoAssistanceService>(account, session, std::move(environment));
        },
        true);
    publish<PublicReferralConsentController>(
        "PublicReferralConsentController", Kind::onFirstLookup, true, true, {}, [account, session] {
            return std::make_shared<PublicReferralConsentController>(
                true, std::make_shared<NativePublicReferralConsentTransport>(
                          std::make_shared<AccountServicePort>(account), std::make_shared<NakamaSessionPort>(session)));
        });
    m_locator.setDisposer<PublicReferralConsentController>([](auto &controller) { controller.dispose(); });
    publish<ReferralController>("ReferralController", Kind::onFirstLookup, true, true, {}, [account, session, clock,
                                                                                           random] {
        return std::make_shared<ReferralController>(
            true, std::make_shared<NativeReferralTransport>(std::make_shared<AccountServicePort>(account), session),
            ReferralController::Options{.clock = clock, .random = random});
    });
    m_locator.setDisposer<ReferralController>([](auto &controller) { controller.dispose(); });
    publish<NotificationService>("NotificationService", Kind::onFirstLookup, false, false, notifications);
    publish<QuestionService>("QuestionService", Kind::onFirstLookup, false, false, questions);
    publish<ScoreService>("ScoreService", Kind::existing, false, false, scores);
    publish<StatsService>("StatsService", Kind::existing, false, false, stats);
    publish<RefsService>("RefsService", Kind::existing, false, false, refs);
    publish<OnboardingService>("OnboardingService", Kind::existing, true, false, onboarding);
    publish<TabControllerService>("TabControllerService", Kind::existing, true, false, tabs);
    // Registered with the foundation, for their first lookup.
    m_registrations.append(Registration{"FeedbackService", Kind::onFirstLookup, false, false});
    // The constructor registered both types, so only their records are added here. The flags
    // repeat by hand what the constructor set up: feedback stays, the theme provider is released.
    // A change there has to be made here as well.
    m_registrations.append(Registration{"ThemeProvider", Kind::onFirstLookup, true, true});
    // Each made once, from the services published when first asked for;
    // publishing a dependency again leaves the one made in use.
    const QList<qint64> firstQuizIds = options.firstQuizIds;
    // Looks its services up through `this` when it runs, but uses the clock and random source
    // fixed in compose(). Holding `this` works because the locator that owns the factory is a
    // member of the same object.
    publish<QuizProvider>("QuizProvider", Kind::dependent, true, true, {}, [this, firstQuizIds, clock, random] {
        return std::make_shared<QuizProvider>(get<QuestionService>(), get<ScoreService>(), get<StatsService>(),
                                              firstQuizIds, clock, random);
    });
    publish<StatsProvider>("StatsProvider", Kind::dependent, true, true, {}, [this, clock] {
        auto provider = std::make_shared<StatsProvider>(get<NotificationService>(), get<StatsService>(), clock);
        // Holds the provider weakly, so a pending initialisation does not keep it alive after the
        // view tree is released; one that starts too late finds null and ends.
        QPointer<StatsProvider> guard(provider.get());
        // Started at most once per provider: directly if the first frame has been shown, otherwise
        // by the single-shot connection below. That connection has the provider as its context, so
        // it disappears with a provider that is destroyed before the frame comes.
        auto initialize = [guard] {
            startGuarded("statistics provider initialisation", [guard]() -> QCoro::Task<> {
                if (guard)
                    co_await guard->initialize();
            });
        };
        // Its start-up load writes the streak: after the first frame.
        if (m_firstFrame.shown())
            initialize();
        else
            connect(&m_firstFrame, &FirstFrameGate::shownChanged, provider.get(), initialize,
                    Qt::SingleShotConnection);
        return provider;
    });
}

// The lookups happen during this call, while the work waits in zero-delay timers until control
// returns to the event loop. The timers have `this` as context, so those still pending are dropped
// when it is destroyed. The order is that of starting: once the account task suspends, the
// references may begin before it has finished.
void AppServices::queueStartupTasks()
{
    Q_ASSERT(m_composed);
    // Weak: a task that starts after the services went does nothing.
    std::weak_ptr<AccountService> account = m_locator.get<AccountService>();
    std::weak_ptr<RefsService> refs = get<RefsService>();
    std::weak_ptr<NotificationService> notifications = get<NotificationService>();
    std::weak_ptr<QuestionService> questions = get<QuestionService>();
    // A copy, because a coroutine that has already started can resume after this object is gone
    // and must not reach the member through `this`.
    auto sync = m_syncContent;
    QTimer::singleShot(0, this, [account] {
        startGuarded("account initialisation", [account]() -> QCoro::Task<> {
            if (auto service = account.lock())
                co_await service->initialize();
        });
    });
    QTimer::singleShot(0, this, [refs] {
        startGuarded("references loading", [refs]() -> QCoro::Task<> {
            if (auto service = refs.lock())
                co_await service->initialize();
        });
    });
    // Notifications and content sync share one coroutine, so the sync begins only when the
    // notifications are ready. If their initialisation throws, the coroutine ends there and no
    // sync is tried in this run.
    QTimer::singleShot(0, this, [notifications, questions, sync] {
        startGuarded("start-up content sync", [notifications, questions, sync]() -> QCoro::Task<> {
            if (auto service = notifications.lock())
                co_await service->initialize();
            const bool stored = co_await sync();
            // Only a newly stored bundle makes the bank read it again.
            if (stored) {
                if (auto bank = questions.lock())
                    bank->invalidateCache();
            }
        });
    });
}

// The locator chooses by the released flag. The account, the room transport and both providers go,
// for instance, while the question, score and statistics services were published with false and
// stay.
void AppServices::releaseViewTree()
{
    m_locator.releaseDisposable();
}

AppServices::~AppServices()
{
    // Done before the members are destroyed. m_locator is declared first and so destroyed last,
    // after m_clock and m_firstFrame, which its factories and entries refer to.
    dispose();
}

void AppServices::attachTo(QQmlEngine *engine)
{
    Q_ASSERT(engine && !m_engine && !attachedTo(engine));
    m_engine = engine;
    m_qml = std::make_unique<QmlServices>(m_locator);
    // C++ owns what QML is handed: the engine's collector must never delete it.
    for (QObject *object : m_qml->exposedObjects())
        QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    // Comes after the ownership loop, so no script can reach an object that the engine still
    // believes it may collect.
    m_qml->attachTo(engine);
    EngineServices::attach(engine, &m_locator);
    // Stored as QObject * because attachedTo() reads back exactly that type and then narrows it
    // with qobject_cast.
    engine->setProperty(kEngineProperty, QVariant::fromValue(static_cast<QObject *>(this)));
}

// An engine without the property gives an invalid QVariant, whose QObject * is null, and
// qobject_cast passes the null on. Unattached engines therefore need no separate check.
AppServices *AppServices::attachedTo(const QQmlEngine *engine)
{
    if (!engine)
        return nullptr;
    return qobject_cast<AppServices *>(engine->property(kEngineProperty).value<QObject *>());
}

// Cuts QML off first, so the engine has no way to ask for services that are being let go. The
// property is compared with `this` to leave another object's attachment alone. If the engine is
// the parent, m_engine already reads null while its children are deleted, and the block is
// skipped. A second call skips it too.
void AppServices::dispose()
{
    if (m_engine && attachedTo(m_engine) == this) {
        m_engine->setProperty(kEngineProperty, QVariant());
        EngineServices::detach(m_engine);
        if (m_qml)
            m_qml->detachFrom(m_engine);
    }
    m_engine = nullptr;
    // Goes before the locator is emptied because it was built on that locator.
    m_qml.reset();
    m_locator.dispose();
}
