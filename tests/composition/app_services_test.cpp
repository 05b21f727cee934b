/*
 * Checks how AppServices holds a set of shared services and hands them out. The first group builds
 * it over a foundation of fakes and follows lookup, the error for an absent part, release order
 * and attachment to a QML engine. The second group goes through composedRoot, which replaces the
 * fake preferences and assets, calls compose, and so adds the registrations the app runs with.
 * From there the tests look services up, queue the start-up tasks or release the view tree, and
 * then compare pointers, flags and counters. Queued and asynchronous work only advances while
 * spinUntil or waitForTask is running, so checks made before such a wait see the state from before
 * that work.
 */
#include "composition/app_services.h"
#include "utils/random_source.h"
#include "utils/clock.h"

#include "entry.h"

#include "message_channel.h"
#include "providers/quiz_provider.h"
#include "providers/stats_provider.h"
#include "services/account/account_service.h"
#include "services/analytics/analytics_service.h"
#include "services/backend/device_id_service.h"
#include "services/content/question_service.h"
#include "services/content/refs_service.h"
#include "services/learning/published_learning_service.h"
#include "services/referrals/public_referral_consent.h"
#include "services/referrals/referral_controller.h"
#include "services/food/food_input_review.h"
#include "services/food/food_review_gameplay_erasure.h"
#include "services/photo/photo_assistance_service.h"
#include "services/progress/stats_service.h"
#include "services/rooms/nakama_relayed_transport.h"
#include "services/shell/engagement_gate.h"
#include "services/shell/notification_service.h"
#include "services/shell/onboarding_service.h"
#include "services/shell/tab_controller_service.h"
#include "services/forum/forum_controller.h"
#include "support/task_wait.h"
#include "services/platform/app_lifecycle.h"
#include "services/platform/system_appearance.h"
#include "services/shell/feedback_service.h"
#include "services/storage/asset_store.h"
#include "services/storage/preferences_store.h"
#include "support/fixed_day_clock.h"
#include "support/recording_audio_channel.h"
#include "support/test_util.h"
#include "theme/theme_provider.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// A foundation of fakes; `released` hears each part as it is let go of.
AppServices::Foundation fakeFoundation(std::function<void(const char *)> released = {})
{
    // The callback is captured by value because the connections and deleters below run long after
    // this function has returned. The check is needed because calling an empty std::function
    // throws, and most callers pass none.
    auto note = [released](const char *name) {
        if (released)
            released(name);
    };
    auto preferences = PreferencesStore::inMemory();
    auto lifecycle = std::make_shared<AppLifecycle>(AppLifecycleState::resumed);
    auto appearance = std::make_shared<SystemAppearance>();
    // Three parts report through QObject::destroyed, the other two through a custom deleter. The
    // connections use the raw pointers, so they must be made before the moves in the return
    // statement empty these locals.
    QObject::connect(preferences.get(), &QObject::destroyed, [note] { note("PreferencesStore"); });
    QObject::connect(lifecycle.get(), &QObject::destroyed, [note] { note("AppLifecycle"); });
    QObject::connect(appearance.get(), &QObject::destroyed, [note] { note("SystemAppearance"); });
    return AppServices::Foundation{
        .preferences = std::move(preferences),
        .assets = std::shared_ptr<AssetStore>(new AssetStore(QStringLiteral("/nonexistent")),
                                              [note](AssetStore *store) {
                                                  // The deleter runs once, when the last shared_ptr to
                                                  // the store goes, so the name is recorded at the
                                                  // real end of its life and not when one holder lets
                                                  // go.
                                                  note("AssetStore");
                                                  delete store;
                                              }),
        .channels = std::shared_ptr<ChannelRegistry>(new ChannelRegistry,
                                                     [note](ChannelRegistry *registry) {
                                                         note("ChannelRegistry");
                                                         delete registry;
                                                     }),
        .lifecycle = std::move(lifecycle),
        .appearance = std::move(appearance),
    };
}

} // namespace

TEST(AppServices, ProvidesItsFoundationAndTheServicesBuiltOnIt)
{
    // Kept as a local and passed on as an lvalue, so its pointers are still here to be compared
    // with what the services hand out.
    AppServices::Foundation foundation = fakeFoundation();
    // Takes the place of the fake store, whose folder does not exist. Its one entry is the sound
    // that the tap further down is expected to play.
    foundation.assets = AssetStore::inMemory({{QStringLiteral("sfx/tap.wav"), QByteArray("RIFF")}});
    // Both settings are written before the services exist, so whatever the theme provider and the
    // feedback service report later has come from this store.
    foundation.preferences->setString(QStringLiteral("theme_mode"), QStringLiteral("dark"));
    foundation.preferences->setBool(QStringLiteral("haptics_enabled"), false);
    // The recorder joins the same registry that the services receive, and does so before they are
    // built, so it is in place for the first sound.
    RecordingAudioChannel audio(foundation.channels);
    AppServices services(foundation);

    // Pointer equality shows that the parts are passed through as they are: a service and its
    // creator share one object, not two with equal contents.
    EXPECT_EQ(services.get<PreferencesStore>(), foundation.preferences);
    EXPECT_EQ(services.get<AssetStore>(), foundation.assets);
    EXPECT_EQ(services.get<ChannelRegistry>(), foundation.channels);
    EXPECT_EQ(services.get<AppLifecycle>(), foundation.lifecycle);
    EXPECT_EQ(services.get<SystemAppearance>(), foundation.appearance);
    EXPECT_EQ(services.get<ThemeProvider>(), services.get<ThemeProvider>()) << "one instance";

    // The theme provider reads the given preferences, the feedback service
    // plays through the given channels.
    const auto theme = services.get<ThemeProvider>();
    const auto feedback = services.get<FeedbackService>();
    // The settings arrive asynchronously, so both are awaited together: the theme by its loaded
    // flag, haptics by the stored false becoming visible.
    ASSERT_TRUE(spinUntil([&] { return theme->isLoaded() && !feedback->isHapticsEnabled(); }));
    EXPECT_EQ(theme->mode(), ThemeMode::dark);
    feedback->tap();
    // ASSERT and not EXPECT, because first() in the next check must not be called on an empty
    // list.
    ASSERT_TRUE(spinUntil([&] { return audio.plays().size() == 1; }));
    EXPECT_EQ(audio.plays().first().arguments.value(QStringLiteral("asset")).toString(), QStringLiteral("sfx/tap.wav"));
}

TEST(AppServices, AMissingPartOfTheFoundationIsAProgrammingError)
{
    // Each case pairs the name expected in the error with the one pointer to clear. A new
    // foundation part needs a row here as well as a place in fakeFoundation.
    struct Case {
        const char *part;
        std::function<void(AppServices::Foundation &)> drop;
    } cases[] = {
        {"PreferencesStore", [](auto &f) { f.preferences.reset(); }},
        {"AssetStore", [](auto &f) { f.assets.reset(); }},
        {"ChannelRegistry", [](auto &f) { f.channels.reset(); }},
        {"AppLifecycle", [](auto &f) { f.lifecycle.reset(); }},
        {"SystemAppearance", [](auto &f) { f.appearance.reset(); }},
    };
    for (const Case &c : cases) {
        // A fresh foundation for each case, so exactly one part is absent and the error can only
        // be about that one.
        AppServices::Foundation foundation = fakeFoundation();
        c.drop(foundation);
        try {
            AppServices services(std::move(foundation));
            // Reached only when the constructor did not throw. An exception of another type is not
            // caught here and fails the test by itself.
            ADD_FAILURE() << "built without " << c.part;
        } catch (const ServiceNotFound &error) {
            // The type of the exception is not enough: its text has to contain the part's name,
            // for example "AssetStore" when assets was reset, so that the message says which part
            // to supply.
            EXPECT_NE(std::string(error.what()).find(c.part), std::string::npos) << error.what();
        }
    }
}

TEST(AppServices, LetsGoOfItsServicesNewestFirst)
{
    // Declared outside the inner scope because the callbacks hold a reference to it and may still
    // run while the services are being destroyed.
    std::vector<std::string> released;
    {
        AppServices services(fakeFoundation([&released](const char *name) { released.emplace_back(name); }));
        // This lookup comes before the one for FeedbackService, and that order fixes the first two
        // names expected below. The shared_ptr from get() is a temporary that ends with the
        // statement, so nothing here keeps the provider alive past dispose().
        QObject::connect(services.get<ThemeProvider>().get(), &QObject::destroyed,
                         [&released] { released.emplace_back("ThemeProvider"); });
        QObject::connect(services.get<FeedbackService>().get(), &QObject::destroyed,
                         [&released] { released.emplace_back("FeedbackService"); });
        EXPECT_TRUE(released.empty());
        services.dispose();
        // The services made on lookup go first, the later one leading, then the foundation from
        // the appearance back to the preferences. Anything still in use by a newer service is
        // therefore alive until that service has gone.
        EXPECT_EQ(released, (std::vector<std::string>{"FeedbackService", "ThemeProvider", "SystemAppearance",
                                                      "AppLifecycle", "ChannelRegistry", "AssetStore",
                                                      "PreferencesStore"}));
        // After dispose() even a foundation part is no longer found: a lookup throws and does not
        // return a null pointer.
        EXPECT_THROW(services.get<PreferencesStore>(), ServiceNotFound);
    }
    // The closing brace ran the destructor on services that were already disposed. The count stays
    // at 7, two looked-up services and five foundation parts, so disposing by hand and then
    // destroying is allowed.
    EXPECT_EQ(released.size(), 7u) << "nothing is let go of twice";
}

TEST(AppServices, IsFoundThroughTheEngineItIsAttachedTo)
{
    // Both engines outlive the services, which makes it possible to ask the first one afterwards.
    // The second is never attached and shows that the lookup goes by engine.
    QQmlEngine engine;
    QQmlEngine other;
    {
        AppServices services(fakeFoundation());
        EXPECT_EQ(AppServices::attachedTo(&engine), nullptr);
        // The QML-facing object does not exist until attachTo() is called, so code that asks
        // earlier has to expect null.
        EXPECT_EQ(services.qml(), nullptr);
        services.attachTo(&engine);
        EXPECT_EQ(AppServices::attachedTo(&engine), &services);
        EXPECT_EQ(AppServices::attachedTo(&other), nullptr);
        EXPECT_NE(services.qml(), nullptr);
    }
    // The engine is still alive here, so the link has to be cleared from the services' side.
    // Otherwise the lookup would return a dangling pointer.
    EXPECT_EQ(AppServices::attachedTo(&engine), nullptr) << "gone with the services";
}

TEST(AppServices, TheAppsFoundationUsesTheDataFolderTheAssetsAndTheEnginesChannels)
{
    const auto channels = std::make_shared<ChannelRegistry>();
    const QString assets = QStringLiteral("/opt/tamsel/data/assets");
    // The given folder is used as the root and the asset name is appended after a slash, giving
    // /opt/tamsel/data/assets/sfx/tap.wav for the tap sound.
    const AppServices::Foundation foundation = AppServices::forApp(assets, channels);
    EXPECT_EQ(foundation.preferences->path(), PreferencesStore::defaultPath());
    EXPECT_EQ(foundation.assets->filePath(QStringLiteral("sfx/tap.wav")), assets + QStringLiteral("/sfx/tap.wav"));
    EXPECT_EQ(foundation.channels, channels);
    // Compared with what Qt reports at this moment and not with a fixed state, because a test run
    // may or may not have an active window.
    EXPECT_EQ(foundation.lifecycle->state(), appLifecycleStateFromQt(QGuiApplication::applicationState()));
    EXPECT_NE(foundation.appearance, nullptr);

    // A null folder name selects the fallback: the assets folder that AssetStore itself works out.
    const AppServices::Foundation besideTheLibrary = AppServices::forApp(QString(), channels);
    EXPECT_EQ(besideTheLibrary.assets->filePath(QStringLiteral("sfx/tap.wav")),
              AssetStore::libraryAssetsFolder() + QStringLiteral("/sfx/tap.wav"));
}

// ---------------------------------------------------------- composition root

namespace {

// A composed root over fakes: preferences in memory, the shipped assets, no
// game server, and `sync` standing in for the content sync.
std::unique_ptr<AppServices> composedRoot(std::function<QCoro::Task<bool>()> sync = {},
                                          std::shared_ptr<PreferencesStore> preferences = PreferencesStore::inMemory(),
                                          const std::function<void(AppServices::RootOptions &)> &adjust = {})
{
    // The foundation's own preferences are replaced by the caller's, because the onboarding,
    // analytics and device id services made below are given that same store. The default argument
    // is evaluated on every call, so two roots do not share settings unless a test passes one
    // store to both.
    AppServices::Foundation foundation = fakeFoundation();
    foundation.preferences = preferences;
    foundation.assets = std::make_shared<AssetStore>(AssetStore::libraryAssetsFolder());
    auto services = std::make_unique<AppServices>(std::move(foundation));
    auto onboarding = std::make_shared<OnboardingService>(preferences);
    // Onboarding is loaded before it is handed to compose(), so the root receives it with its
    // stored state already read.
    onboarding->load();
    AppServices::RootOptions options;
    // A fixed day with real waits, the same one for every service.
    options.clock = std::make_shared<FixedDayClock>();
    options.contentSync.cacheFolder = QStringLiteral("/nonexistent/tamsel-cache");
    // Left empty when the caller gives no function. Tests that queue the start-up tasks pass one,
    // so the sync they run is their own.
    options.syncContent = std::move(sync);
    // Runs after the defaults are set and before any of them is used, so a test can override each
    // option, the clock included.
    if (adjust)
        adjust(options);
    // Creation is a coroutine and has to finish before compose() can take the result. It also
    // reads options.clock, so it must stay ahead of the move of options below.
    auto analytics = waitForTask(AnalyticsService::create({.preferences = preferences, .clock = options.clock, .random = RandomSource::secure()}));
    services->compose({.deviceIds = std::make_shared<DeviceIdService>(preferences, RandomSource::secure()),
                       .analytics = analytics,
                       .onboarding = onboarding},
                      std::move(options));
    return services;
}

} // namespace

// Pins the registration table row by row. Adding, removing or moving a registration has to be
// matched in the expected list at the same position.
TEST(CompositionRoot, PublishesTheTwentyThreeServicesInOrderWithTheirSemantics)
{
    using Kind = AppServices::Registration::Kind;
    // One row of the table: the registered type, when its instance is made, whether it announces
    // changes, and whether it goes with the view tree.
    struct Expected {
        const char *type;
        Kind kind;
        bool changeNotifying;
        bool released;
    };
    // The two flags are independent. OnboardingService and TabControllerService notify but stay
    // when the view tree goes, while QuizRoomTransport goes without notifying. No row of kind
    // existing is released with the view tree. The two dependent providers come last, after the
    // services they are made from.
    const std::vector<Expected> expected{
        {"AnalyticsService", Kind::existing, false, false},
        {"DeviceIdService", Kind::existing, false, false},
        {"NakamaService", Kind::existing, false, false},
        {"QuizRoomTransport", Kind::onFirstLookup, false, true},
        {"AccountService", Kind::onFirstLookup, true, true},
        {"EngagementGate", Kind::existing, false, false},
        {"ContentSyncService", Kind::onFirstLookup, false, false},
        {"PublishedLearningService", Kind::onFirstLookup, false, false},
        {"EventsService", Kind::existing, false, false},
        {"ForumController", Kind::onFirstLookup, true, true},
        {"PublicReferralConsentController", Kind::onFirstLookup, true, true},
        {"ReferralController", Kind::onFirstLookup, true, true},
        {"NotificationService", Kind::onFirstLookup, false, false},
        {"QuestionService", Kind::onFirstLookup, false, false},
        {"ScoreService", Kind::existing, false, false},
        {"StatsService", Kind::existing, false, false},
        {"RefsService", Kind::existing, false, false},
        {"OnboardingService", Kind::existing, true, false},
        {"TabControllerService", Kind::existing, true, false},
        {"FeedbackService", Kind::onFirstLookup, false, false},
        {"ThemeProvider", Kind::onFirstLookup, true, true},
        {"QuizProvider", Kind::dependent, true, true},
        {"StatsProvider", Kind::dependent, true, true},
    };
    auto services = composedRoot();
    const QList<AppServices::Registration> &registrations = services->registrations();
    // Stops the test on a different length, because the loop indexes both lists with the same
    // counter.
    ASSERT_EQ(registrations.size(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].type);
        // Compares the text of the names. A plain equality on C strings would compare addresses.
        EXPECT_STREQ(registrations[qsizetype(i)].type, expected[i].type);
        EXPECT_EQ(registrations[qsizetype(i)].kind, expected[i].kind);
        EXPECT_EQ(registrations[qsizetype(i)].changeNotifying, expected[i].changeNotifying);
        EXPECT_EQ(registrations[qsizetype(i)].releasedWithViewTree, expected[i].released);
    }
    EXPECT_EQ(services->get<TabControllerService>()->current(), TabIndex::home);
    EXPECT_EQ(services->get<TabControllerService>()->trigger(), QStringLiteral("tap"));
    EXPECT_EQ(services->get<EngagementGate>()->asks().size(), 1u) << "the rate prompt";
}

TEST(CompositionRoot, LazyRegistrationsAreMadeOnTheirFirstLookupOnce)
{
    auto services = composedRoot();
    // isCreated() only asks and makes nothing, which the repeated false answers rely on. A get()
    // placed above these lines could create one of the services and spoil the check.
    EXPECT_FALSE(services->isCreated<ForumController>());
    EXPECT_FALSE(services->isCreated<ReferralController>());
    EXPECT_FALSE(services->isCreated<PublishedLearningService>());
    EXPECT_FALSE(services->isCreated<QuizProvider>());
    EXPECT_FALSE(services->isCreated<StatsProvider>());
    EXPECT_FALSE(services->isCreated<FeedbackService>());
    const auto forum = services->get<ForumController>();
    EXPECT_TRUE(services->isCreated<ForumController>());
    // The second lookup has to return the instance from the first one, so a lazy registration
    // behaves like a single shared object once it has been made.
    EXPECT_EQ(services->get<ForumController>(), forum);
    // The default build has no platform service and no account sign-in.
    EXPECT_FALSE(forum->signedIn());
    waitForTask(forum->initialize());
    // Initialising without a platform service still completes. The outcome is an error code on the
    // reader, not an exception or a task that never ends.
    EXPECT_EQ(forum->reader()->errorCode(), QStringLiteral("public_reader_unavailable"));
    // Signed out, the referral programme loads nothing.
    const auto referrals = services->get<ReferralController>();
    EXPECT_TRUE(services->isCreated<ReferralController>());
    EXPECT_FALSE(referrals->signedIn());
    waitForTask(referrals->initialize());
    EXPECT_FALSE(referrals->snapshot().has_value());
    EXPECT_FALSE(referrals->busy());
}

// One erasure notifier: the gameplay deletion tells the photo flows through
// the one the root made, not through a process-wide one.
TEST(CompositionRoot, TheGameplayDeletionTellsTheRootsErasureNotifier)
{
    // Two complete roots in one process. With a single root, a notifier shared by the whole
    // process would look just the same as one owned by the root.
    auto first = composedRoot();
    auto second = composedRoot();
    const auto erasure = first->get<FoodReviewGameplayErasure>();
    // If both roots returned the same notifier, the counters below could not tell them apart, so
    // the test ends here in that case.
    ASSERT_NE(erasure, second->get<FoodReviewGameplayErasure>());
    int heardFirst = 0;
    int heardSecond = 0;
    QObject::connect(erasure.get(), &FoodReviewGameplayErasure::changed, [&] { ++heardFirst; });
    QObject::connect(second->get<FoodReviewGameplayErasure>().get(), &FoodReviewGameplayErasure::changed,
                     [&] { ++heardSecond; });
    // No game server: the deletion is not confirmed, but the flows were told first.
    EXPECT_FALSE(waitForTask(first->get<ContentSyncService>()->deleteRemoteGameplayData()));
    // One deletion gives exactly one signal on the first root, although the deletion itself
    // returned false, and none on the second.
    EXPECT_EQ(heardFirst, 1);
    EXPECT_EQ(heardSecond, 0);
}

// A dependency published again leaves the provider made first in use.
TEST(CompositionRoot, DependentProvidersAreMadeOnceFromTheServicesPublishedThen)
{
    auto services = composedRoot();
    // These lookups come before the replacements, so both providers are made from the original
    // services.
    const auto questions = services->get<QuestionService>();
    const auto provider = services->get<QuizProvider>();
    const auto statsProvider = services->get<StatsProvider>();
    // Publishes a second question service under the same type. From here on a lookup of
    // QuestionService returns this one.
    services->locator().provide(std::make_shared<QuestionService>(
        services->get<AssetStore>(), services->get<PreferencesStore>(), services->clock(), RandomSource::secure()));
    services->locator().provide(std::make_shared<StatsService>(services->get<PreferencesStore>(), services->clock()));
    // Confirms that the replacement took effect. Without it, the unchanged providers in the next
    // two checks would prove nothing.
    EXPECT_NE(services->get<QuestionService>(), questions);
    EXPECT_EQ(services->get<QuizProvider>(), provider);
    EXPECT_EQ(services->get<StatsProvider>(), statsProvider);
    // Made at its first lookup, the statistics provider loads at once.
    EXPECT_TRUE(spinUntil([&] { return statsProvider->isLoaded(); }));
}

TEST(CompositionRoot, TheViewTreeTakesOnlyTheServicesReleasedWithIt)
{
    auto services = composedRoot();
    // Held by shared_ptr so that the objects survive the release and can be asked whether they
    // were disposed.
    const auto forum = services->get<ForumController>();
    const auto referrals = services->get<ReferralController>();
    const auto consent = services->get<PublicReferralConsentController>();
    // The registration is under the interface type. The cast reaches the concrete transport, and
    // the ASSERT keeps a failed cast from being dereferenced later.
    const auto transport = std::dynamic_pointer_cast<NakamaRelayedTransport>(services->get<QuizRoomTransport>());
    ASSERT_TRUE(transport);
    const auto account = services->get<AccountService>();
    // The rest are held weakly, so the test does not keep them alive: expired() then tells whether
    // the root let go of the last reference.
    const std::weak_ptr<QuizProvider> provider = services->get<QuizProvider>();
    const std::weak_ptr<ThemeProvider> theme = services->get<ThemeProvider>();
    const std::weak_ptr<OnboardingService> onboarding = services->get<OnboardingService>();
    const std::weak_ptr<TabControllerService> tabs = services->get<TabControllerService>();
    const std::weak_ptr<QuestionService> questions = services->get<QuestionService>();
    services->releaseViewTree();
    EXPECT_TRUE(forum->isDisposed());
    EXPECT_TRUE(referrals->isDisposed());
    EXPECT_TRUE(consent->isDisposed());
    // With no room open, its leave and dispose end at once.
    EXPECT_TRUE(spinUntil([&] { return transport->state() == QuizRoomTransportState::disposed; }));
    EXPECT_TRUE(account->isDisposed());
    EXPECT_TRUE(provider.expired());
    EXPECT_TRUE(theme.expired());
    EXPECT_FALSE(onboarding.expired());
    EXPECT_FALSE(tabs.expired());
    EXPECT_FALSE(questions.expired());
    // Looking the service up again returns the same instance, so its state carries over to a view
    // tree built later. A newly made service of the same type would fail this comparison.
    EXPECT_EQ(services->get<OnboardingService>(), onboarding.lock());
}

// The start-up task invalidates the question cache only after a new bundle
// was stored: the bank reads its bundle again only then.
TEST(CompositionRoot, TheStartUpTaskInvalidatesTheQuestionsOnlyOnANewBundle)
{
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "new bundle" : "unchanged manifest");
        // Declared before the root, because the sync function stored in it counts through a
        // reference.
        int syncs = 0;
        auto services = composedRoot([&syncs, stored]() -> QCoro::Task<bool> {
            ++syncs;
            co_return stored;
        });
        const auto questions = services->get<QuestionService>();
        int bundleReads = 0;
        // Installed before the first load so that each read is counted. Returning nullopt says
        // that there is no cached bundle, and the load still completes.
        questions->cachedBundleReader = [&bundleReads]() -> QCoro::Task<std::optional<QByteArray>> {
            ++bundleReads;
            co_return std::nullopt;
        };
        waitForTask(questions->loadQuestions());
        // The baseline: one load, one read. The final count only has a meaning if it starts from
        // exactly 1.
        ASSERT_EQ(bundleReads, 1);
        services->queueStartupTasks();
        // No event loop has run since the tasks were queued, so the sync cannot have started yet.
        EXPECT_EQ(syncs, 0) << "queued, not run during the build";
        const auto notifications = services->get<NotificationService>();
        ASSERT_TRUE(spinUntil([&] { return syncs == 1; }));
        EXPECT_TRUE(notifications->isInitialized()) << "notifications first, then the sync";
        waitForTask(questions->loadQuestions());
        // With stored false, the second load is answered from what is in memory and the count
        // stays at 1. With stored true, the start-up task has invalidated the questions, so the
        // second load reads again and the count is 2.
        EXPECT_EQ(bundleReads, stored ? 2 : 1);
    }
}

// The account's initialisation is queued with the start-up tasks; a root
// given no sign-in redirect reports sign-in as unavailable.
TEST(CompositionRoot, TheAccountIsInitialisedByAStartUpTask)
{
    auto services = composedRoot([]() -> QCoro::Task<bool> { co_return false; });
    // Looked up before anything is queued, to show that creating the account service does not by
    // itself settle the account state.
    const auto account = services->get<AccountService>();
    EXPECT_EQ(account->snapshot().kind, PlatformAccountKind::unknown);
    services->queueStartupTasks();
    EXPECT_EQ(account->snapshot().kind, PlatformAccountKind::unknown) << "queued, not run during the call";
    EXPECT_TRUE(spinUntil([&] { return account->snapshot().kind == PlatformAccountKind::unavailable; }));
}

TEST(CompositionRoot, AFailingStartUpTaskDoesNotStopTheOthers)
{
    // The co_return after the throw is never reached, but it makes the lambda a coroutine. The
    // exception is therefore kept in the task and appears when the task is awaited, as a failing
    // sync would, and not at the call itself.
    auto services = composedRoot([]() -> QCoro::Task<bool> {
        throw std::runtime_error("offline");
        co_return false;
    });
    services->queueStartupTasks();
    const auto refs = services->get<RefsService>();
    const auto notifications = services->get<NotificationService>();
    // Both conditions have to hold at once, so the failed sync prevents neither the notifications
    // from being initialised nor the references from being loaded.
    EXPECT_TRUE(spinUntil([&] { return notifications->isInitialized() && refs->loaded(); }));
}

// The scan screens install their photo assistance from the root. A root
// that offers account sign-in offers both features (here reaching no
// service to read with); one that offers no sign-in offers neither.
TEST(CompositionRoot, MakesThePhotoAssistanceOnFirstLookupForQmlAndTheScanScreens)
{
    EXPECT_FALSE(composedRoot()->get<PhotoAssistanceService>()->admits(QStringLiteral("label_text_read")));
    // The redirect address is the only option changed from the root above, so it alone accounts
    // for the different answers of admits().
    auto services = composedRoot({}, PreferencesStore::inMemory(), [](AppServices::RootOptions &options) {
        options.account.redirectUri = QStringLiteral("http://127.0.0.1:17745/callback");
    });
    EXPECT_FALSE(services->isCreated<PhotoAssistanceService>());
    const auto photo = services->get<PhotoAssistanceService>();
    EXPECT_TRUE(photo->admits(QStringLiteral("label_text_read")));
    EXPECT_TRUE(photo->admits(QStringLiteral("fridge_ingredient_read")));
    // Offering sign-in does not admit every name: one that is neither of the two features is still
    // refused.
    EXPECT_FALSE(photo->admits(QStringLiteral("barcode_read")));

    // Declared before the assistance that is given its address, so it is destroyed after it.
    FoodInputReviewController review;
    const auto assistance = photo->install([] { return true; }, &review);
    EXPECT_FALSE(assistance->disclosure().isEmpty());
    // Neither feature has a port to read through, so starting them has to finish with the status
    // unavailable and not leave the task waiting.
    EXPECT_FALSE(assistance->labelPort());
    EXPECT_FALSE(assistance->fridgePort());
    waitForTask(assistance->label()->start());
    waitForTask(assistance->fridge()->start());
    EXPECT_EQ(assistance->label()->status(), PhotoTextReviewStatus::unavailable);
    EXPECT_EQ(assistance->fridge()->status(), IngredientReviewStatus::unavailable);
    assistance->dispose();

    QQmlEngine engine;
    // Called before the component below is loaded, which imports the Tamsel module by name.
    app_qml_init(&engine);
    services->attachTo(&engine);
    QQmlComponent component(&engine);
    // The second property differs only in its capital L. It has to come out false, which shows
    // that feature names are matched by exact case from QML as well.
    component.setData("import QtQuick\nimport Tamsel\nQtObject {\n"
                      "  property bool label: Services.photoAssistance.admits(\"label_text_read\")\n"
                      "  property bool other: Services.photoAssistance.admits(\"Label_text_read\")\n}\n",
                      QUrl(QStringLiteral("qrc:/qt/qml/Tamsel/InlineTest.qml")));
    std::unique_ptr<QObject> page(component.create());
    ASSERT_TRUE(page) << component.errorString().toStdString();
    EXPECT_TRUE(page->property("label").toBool());
    EXPECT_FALSE(page->property("other").toBool());
    // The page goes before the view tree is released, so no binding is left that refers to the
    // photo service when it is dropped.
    page.reset();

    services->releaseViewTree();
    // The service goes with the view tree although it is not in the registration table tested
    // above, and the root reports it as not created again.
    EXPECT_FALSE(services->isCreated<PhotoAssistanceService>());
}
