/*
 * Checks the container that hands out the app's shared services. The tests build it from a
 * foundation of preferences, assets, channels, lifecycle and appearance, then look at which
 * instances come back, how a missing part is refused, the order of release and the way from a QML
 * engine to the container. Settings and replaced parts must be in the foundation before the
 * container is built. Only the last test asks for the app's real foundation instead of the fakes.
 */
#include "services/app_services.h"

#include "message_channel.h"
#include "services/platform/app_lifecycle.h"
#include "services/platform/system_appearance.h"
#include "services/shell/feedback_service.h"
#include "services/storage/asset_store.h"
#include "services/storage/preferences_store.h"
#include "support/recording_audio_channel.h"
#include "support/test_util.h"
#include "theme/theme_provider.h"

#include <QGuiApplication>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// A foundation of fakes; `released` hears each part as it is let go of.
AppServices::Foundation fakeFoundation(std::function<void(const char *)> released = {})
{
    // Captures the callback by value, so each handler below keeps its own copy after this function
    // has returned. The check is needed because calling an empty std::function throws.
    auto note = [released](const char *name) {
        if (released)
            released(name);
    };
    auto preferences = PreferencesStore::inMemory();
    auto lifecycle = std::make_shared<AppLifecycle>(AppLifecycleState::resumed);
    auto appearance = std::make_shared<SystemAppearance>();
    // The QObject parts report through destroyed, which fires when the last shared owner lets go.
    // The connections have to be made before the moves below, which leave these pointers null.
    QObject::connect(preferences.get(), &QObject::destroyed, [note] { note("PreferencesStore"); });
    QObject::connect(lifecycle.get(), &QObject::destroyed, [note] { note("AppLifecycle"); });
    QObject::connect(appearance.get(), &QObject::destroyed, [note] { note("SystemAppearance"); });
    return AppServices::Foundation{
        .preferences = std::move(preferences),
        .assets = std::shared_ptr<AssetStore>(new AssetStore(QStringLiteral("/nonexistent")),
                                              [note](AssetStore *store) {
                                                  // A custom deleter replaces the default one, so it
                                                  // has to delete the store itself. It runs once the
                                                  // last owner is gone; a copy of the foundation kept
                                                  // by a test would hold the note back.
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
    AppServices::Foundation foundation = fakeFoundation();
    foundation.assets = AssetStore::inMemory({{QStringLiteral("sfx/tap.wav"), QByteArray("RIFF")}});
    // Stored before the container exists, so that the services find both values when they load.
    foundation.preferences->setString(QStringLiteral("theme_mode"), QStringLiteral("dark"));
    foundation.preferences->setBool(QStringLiteral("haptics_enabled"), false);
    // Built on the same registry that the container receives, which is how a play from the
    // feedback service ends up in this recording.
    RecordingAudioChannel audio(foundation.channels);
    AppServices services(foundation);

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
    // The stored settings may arrive only after the event loop has run, so the wait covers both
    // services before any value is checked.
    ASSERT_TRUE(spinUntil([&] { return theme->isLoaded() && !feedback->isHapticsEnabled(); }));
    EXPECT_EQ(theme->mode(), ThemeMode::dark);
    feedback->tap();
    // Exactly one play is expected, with haptics off: the setting must not silence the tap sound.
    ASSERT_TRUE(spinUntil([&] { return audio.plays().size() == 1; }));
    EXPECT_EQ(audio.plays().first().arguments.value(QStringLiteral("asset")).toString(), QStringLiteral("sfx/tap.wav"));
}

TEST(AppServices, AMissingPartOfTheFoundationIsAProgrammingError)
{
    // Pairs the name that the error must mention with a function that takes this part out of a
    // complete foundation.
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
        // A fresh foundation for each case, so that exactly one part is missing each time.
        AppServices::Foundation foundation = fakeFoundation();
        c.drop(foundation);
        try {
            AppServices services(std::move(foundation));
            // Not a fatal failure, so the remaining cases still run.
            ADD_FAILURE() << "built without " << c.part;
        } catch (const ServiceNotFound &error) {
            EXPECT_NE(std::string(error.what()).find(c.part), std::string::npos) << error.what();
        }
    }
}

TEST(AppServices, LetsGoOfItsServicesNewestFirst)
{
    // Declared outside the block because the handlers write to it by reference, possibly as late
    // as the container's destructor.
    std::vector<std::string> released;
    {
        // The foundation is a temporary and the test keeps no copy, so the container's release is
        // what destroys the parts.
        AppServices services(fakeFoundation([&released](const char *name) { released.emplace_back(name); }));
        // Only the raw pointer is used for the connection; the shared pointer from get() dies with
        // the statement and doesn't prolong the service's life.
        QObject::connect(services.get<ThemeProvider>().get(), &QObject::destroyed,
                         [&released] { released.emplace_back("ThemeProvider"); });
        QObject::connect(services.get<FeedbackService>().get(), &QObject::destroyed,
                         [&released] { released.emplace_back("FeedbackService"); });
        EXPECT_TRUE(released.empty());
        services.dispose();
        // The two services go before the parts they are built on, and the foundation then goes in
        // the reverse order of its fields, from appearance back to preferences.
        EXPECT_EQ(released, (std::vector<std::string>{"FeedbackService", "ThemeProvider", "SystemAppearance",
                                                      "AppLifecycle", "ChannelRegistry", "AssetStore",
                                                      "PreferencesStore"}));
        EXPECT_THROW(services.get<PreferencesStore>(), ServiceNotFound);
    }
    // The destructor has now run after dispose(). The count stays at five foundation parts plus
    // two services.
    EXPECT_EQ(released.size(), 7u) << "nothing is let go of twice";
}

TEST(AppServices, IsFoundThroughTheEngineItIsAttachedTo)
{
    // Both engines outlive the container, so the last check asks a living engine about a container
    // that is gone.
    QQmlEngine engine;
    QQmlEngine other;
    {
        AppServices services(fakeFoundation());
        EXPECT_EQ(AppServices::attachedTo(&engine), nullptr);
        EXPECT_EQ(services.qml(), nullptr);
        services.attachTo(&engine);
        EXPECT_EQ(AppServices::attachedTo(&engine), &services);
        // The attachment belongs to one engine and must not show up on another.
        EXPECT_EQ(AppServices::attachedTo(&other), nullptr);
        EXPECT_NE(services.qml(), nullptr);
    }
    EXPECT_EQ(AppServices::attachedTo(&engine), nullptr) << "gone with the services";
}

TEST(AppServices, TheAppsFoundationUsesTheDataFolderTheAssetsAndTheEnginesChannels)
{
    const auto channels = std::make_shared<ChannelRegistry>();
    const QString assets = QStringLiteral("/opt/tamsel/data/assets");
    const AppServices::Foundation foundation = AppServices::forApp(assets, channels);
    EXPECT_EQ(foundation.preferences->path(), PreferencesStore::defaultPath());
    EXPECT_EQ(foundation.assets->filePath(QStringLiteral("sfx/tap.wav")), assets + QStringLiteral("/sfx/tap.wav"));
    EXPECT_EQ(foundation.channels, channels);
    // The lifecycle starts from the state Qt reports at this moment, not from a fixed one.
    EXPECT_EQ(foundation.lifecycle->state(), appLifecycleStateFromQt(QGuiApplication::applicationState()));
    EXPECT_NE(foundation.appearance, nullptr);

    // Without a given folder, the assets are looked up in the library's own folder.
    const AppServices::Foundation besideTheLibrary = AppServices::forApp(QString(), channels);
    EXPECT_EQ(besideTheLibrary.assets->filePath(QStringLiteral("sfx/tap.wav")),
              AssetStore::libraryAssetsFolder() + QStringLiteral("/sfx/tap.wav"));
}
