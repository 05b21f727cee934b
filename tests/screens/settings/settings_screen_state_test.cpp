#include "screens/settings/settings_links.h"
#include "screens/settings/settings_screen_state.h"
#include "screens/settings/settings_world.h"

#include "channel_names.h"
#include "config/app_platform_config.h"
#include "config/build_config.h"
#include "message_channel.h"
#include "services/shell/feedback_service.h"
#include "services/shell/haptics.h"
#include "services/storage/asset_store.h"
#include "services/storage/preferences_store.h"
#include "support/account_world.h"
#include "support/recording_audio_channel.h"
#include "support/task_wait.h"
#include "support/test_util.h"
#include "theme/theme_provider.h"
#include "utils/clock.h"
#include "utils/random_source.h"

#include <gtest/gtest.h>

using RpcReply = FakeGameServer::RpcReply;

namespace {

// What every settings page reads beside its link and account: the feedback
// switches and the theme.
struct PageServices {
    explicit PageServices(std::shared_ptr<PreferencesStore> preferences,
                          std::shared_ptr<ChannelRegistry> channels = std::make_shared<ChannelRegistry>())
        : theme(preferences),
          feedback(preferences, std::make_shared<SeededRandom>(5), nullptr,
                   std::make_shared<AssetStore>(qEnvironmentVariable("TAMSEL_SOURCE_DIR")), std::move(channels))
    {
    }
    SettingsScreenDeps deps(SettingsLink *link = nullptr, AccountService *account = nullptr)
    {
        return {.link = link, .account = account, .feedback = &feedback, .theme = &theme};
    }

    ThemeProvider theme;
    FeedbackService feedback;
};

const QString kDelete = QStringLiteral("tamsel_privacy_delete");
const QString kUrlChannel = QString::fromLatin1(Channels::urlLauncher);

TEST(SettingsLinksTest, SupportMailCarriesTheVersionInItsSubject)
{
    const QString prefix = QStringLiteral("mailto:") + AppPlatformConfig::supportEmail();
    EXPECT_EQ(supportMailUri(QString()), prefix + QStringLiteral("?subject=Tamsel%20support"));
    EXPECT_EQ(supportMailUri(QStringLiteral("2.0.0")), prefix + QStringLiteral("?subject=Tamsel%20support%20(v2.0.0)"));
}

TEST(SettingsLinksTest, AddressesAndWhatEachSaysWhenNothingOpens)
{
    const QString web = QString::fromUtf8(BuildConfig::webOrigin);
    EXPECT_EQ(settingsLinkAddress(QStringLiteral("privacy"), {}), web + QStringLiteral("/privacy/"));
    EXPECT_EQ(settingsLinkAddress(QStringLiteral("terms"), {}), web + QStringLiteral("/terms/"));
    EXPECT_EQ(settingsLinkAddress(QStringLiteral("merch"), {}), QString::fromUtf8(BuildConfig::merchOrigin) + "/");
    EXPECT_TRUE(settingsLinkAddress(QStringLiteral("other"), {}).isEmpty());
    EXPECT_EQ(settingsLinkFailureText(supportMailUri(QStringLiteral("2"))),
              QStringLiteral("Couldn't open an email app. Write to ") + AppPlatformConfig::supportEmail() + ".");
    EXPECT_EQ(settingsLinkFailureText(QStringLiteral("https://tamsel.example/privacy/")),
              QStringLiteral("Couldn't open the page. Visit tamsel.example/privacy/."));
}

class SettingsStateTest : public ::testing::Test, public SettingsWorld {
public:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        link = std::make_unique<SettingsLink>(parts());
        state = std::make_unique<SettingsScreenState>();
        state->setDeps(page.deps(link.get()));
        state->setProperty("snackBars", QVariant::fromValue(&snacks));
        state->start();
    }

    std::unique_ptr<SettingsLink> link;
    SnackBarQueue snacks;
    PageServices page{preferences, channels};
    std::unique_ptr<SettingsScreenState> state;
};

TEST_F(SettingsStateTest, ConfirmedDeletionClearsTheDeviceKeysAndKeepsProgress)
{
    struct Case {
        const char *name;
        RpcReply reply;
        bool confirmed;
        const char *message;
    };
    const Case cases[] = {
        {"confirmed", RpcReply::ok(QStringLiteral(R"({"ok":true,"account_kept":true})")), true,
         "Gameplay data deleted. Your account was kept."},
        {"account not kept", RpcReply::ok(QStringLiteral(R"({"ok":true,"account_kept":false})")), false,
         "Could not delete server data. Please try again."},
        {"refused", RpcReply::error(14, QStringLiteral("unavailable")), false,
         "Could not delete server data. Please try again."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *key : {"fcm_token_registered", "lb_opted_in_v1", "lb_display_name_v1", "lifetime_stats"})
            preferences->setString(QString::fromLatin1(key), QStringLiteral("x"));
        content.setReply(kDelete, c.reply);
        snacks.dismiss();
        state->deleteGameplayData();
        EXPECT_TRUE(state->deleting());
        // A second tap while it runs starts nothing.
        state->deleteGameplayData();
        ASSERT_TRUE(spinUntil([&] { return !state->deleting(); }));
        EXPECT_EQ(snacks.message(), QString::fromUtf8(c.message));
        for (const char *key : {"fcm_token_registered", "lb_opted_in_v1", "lb_display_name_v1"})
            EXPECT_EQ(preferences->getString(QString::fromLatin1(key)).has_value(), !c.confirmed) << key;
        EXPECT_TRUE(preferences->getString(QStringLiteral("lifetime_stats")).has_value());
    }
    EXPECT_EQ(content.calls(kDelete), 3);
}

// Offered where the build names a game server; where it names none the
// section says why, and a deletion asked for anyway sends nothing.
TEST_F(SettingsStateTest, GameplayDeletionIsOfferedOnlyWithAGameServer)
{
    EXPECT_TRUE(state->gameplayDeletionOffered());
    EXPECT_EQ(state->gameplayDeletionUnavailableText(), QString());

    NakamaServiceOptions o = loopbackSessionOptions(server, preferences, channels, clock, std::chrono::milliseconds(1000));
    o.endpoint.clear();
    SettingsLink::Parts offlineParts = parts();
    offlineParts.session = std::make_shared<NakamaService>(
        std::make_shared<DeviceIdService>(preferences, RandomSource::secure()), o);
    offlineParts.contentSync = std::make_shared<ContentSyncService>(offlineParts.session, ContentSyncOptions{
        .preferences = preferences, .clock = clock, .cacheFolder = folder.path() + QStringLiteral("/offline")});
    SettingsLink offlineLink(offlineParts);
    SettingsScreenState offline;
    offline.setDeps(page.deps(&offlineLink));
    offline.setProperty("snackBars", QVariant::fromValue(&snacks));
    offline.start();
    EXPECT_FALSE(offline.gameplayDeletionOffered());
    EXPECT_EQ(offline.gameplayDeletionUnavailableText(),
              QStringLiteral("Deleting gameplay data needs a connection to the game server, and this version of "
                             "Tamsel isn\u2019t connected to one."));
    preferences->setString(QStringLiteral("lb_opted_in_v1"), QStringLiteral("1"));
    offline.deleteGameplayData();
    EXPECT_FALSE(offline.deleting());
    QCoreApplication::processEvents();
    EXPECT_FALSE(snacks.isShowing());
    EXPECT_EQ(content.calls(kDelete), 0);
    EXPECT_TRUE(preferences->getString(QStringLiteral("lb_opted_in_v1")).has_value());

    // Without the settings link at all, nothing is offered either.
    SettingsScreenState bare;
    bare.setDeps(page.deps());
    EXPECT_FALSE(bare.gameplayDeletionOffered());
}

TEST_F(SettingsStateTest, LeavingThePageDuringADeletionStillCleansTheDevice)
{
    preferences->setString(QStringLiteral("lb_opted_in_v1"), QStringLiteral("1"));
    content.setReply(kDelete, RpcReply::ok(QStringLiteral(R"({"ok":true,"account_kept":true})")));
    state->deleteGameplayData();
    state.reset();
    link.reset();
    EXPECT_TRUE(spinUntil([&] { return !preferences->getString(QStringLiteral("lb_opted_in_v1")).has_value(); }));
    EXPECT_FALSE(snacks.isShowing());
}

TEST_F(SettingsStateTest, ALinkThatDoesNotOpenSaysWhereToGo)
{
    QStringList opened;
    bool answer = false;
    channels->setHandler(kUrlChannel, [&](QString, QVariant arguments) -> QCoro::Task<QVariant> {
        opened << arguments.toMap().value(QStringLiteral("url")).toString();
        co_return answer;
    });
    state->openLink(QStringLiteral("support"));
    ASSERT_TRUE(spinUntil([&] { return snacks.isShowing(); }));
    EXPECT_EQ(opened, QStringList{supportMailUri(AppPlatformConfig::appVersion())});
    EXPECT_EQ(snacks.message(), settingsLinkFailureText(opened.first()));

    snacks.dismiss();
    answer = true;
    state->openLink(QStringLiteral("privacy"));
    ASSERT_TRUE(spinUntil([&] { return opened.size() == 2; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(snacks.isShowing());
}

TEST_F(SettingsStateTest, VersionLineAndAccountViewWithoutAccount)
{
    SettingsScreenState fresh;
    fresh.setDeps(page.deps());
    EXPECT_EQ(fresh.version(), QString());
    fresh.start();
    EXPECT_EQ(fresh.version(), AppPlatformConfig::appVersion());
    EXPECT_EQ(fresh.accountView(), QStringLiteral("unavailable"));
    EXPECT_EQ(SettingsScreenState::paletteLabels().size(), 4);
}

// The account section follows the account service: sign-in offered to a
// guest, the signed-in column after a sign-in, back after a sign-out, each
// step said in a snack bar; a cancelled sign-in says nothing.
TEST(SettingsAccountSection, SignInAndSignOutFollowTheAccount)
{
    AccountWorld world;
    AccountService &account = world.start();
    world.signInAsGuest();
    waitForTask(account.initialize());
    SnackBarQueue snacks;
    PageServices page(world.preferences);
    SettingsScreenState state;
    state.setDeps(page.deps(nullptr, &account));
    state.setProperty("snackBars", QVariant::fromValue(&snacks));
    ASSERT_EQ(account.snapshot().kind, PlatformAccountKind::guest);
    EXPECT_EQ(state.accountView(), QStringLiteral("signIn"));

    state.signIn();
    EXPECT_TRUE(spinUntil([&] { return state.accountBusy(); }));
    ASSERT_TRUE(spinUntil([&] { return snacks.isShowing(); }, 15000));
    EXPECT_EQ(snacks.message(), QStringLiteral("Signed in."));
    EXPECT_EQ(state.accountView(), QStringLiteral("signedIn"));
    EXPECT_FALSE(state.accountBusy());

    snacks.dismiss();
    state.signOut();
    ASSERT_TRUE(spinUntil([&] { return snacks.isShowing(); }, 15000));
    EXPECT_EQ(snacks.message(), QStringLiteral("Signed out."));
    EXPECT_EQ(state.accountView(), QStringLiteral("signIn"));

    // Abandoned in the browser and cancelled: no message.
    snacks.dismiss();
    world.browser.mode = ScriptedBrowser::Mode::Nothing;
    state.signIn();
    ASSERT_TRUE(spinUntil([&] { return !world.browser.opened.isEmpty() && state.accountBusy(); }, 15000));
    account.cancelSignIn();
    ASSERT_TRUE(spinUntil([&] { return !state.accountBusy(); }, 15000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(snacks.isShowing());
    EXPECT_EQ(state.accountView(), QStringLiteral("signIn"));
}

TEST(SettingsAccountSection, ABrowserThatDoesNotOpenSaysTheSignInFailed)
{
    AccountWorld world;
    AccountService &account = world.start();
    world.signInAsGuest();
    waitForTask(account.initialize());
    SnackBarQueue snacks;
    PageServices page(world.preferences);
    SettingsScreenState state;
    state.setDeps(page.deps(nullptr, &account));
    state.setProperty("snackBars", QVariant::fromValue(&snacks));
    world.browser.mode = ScriptedBrowser::Mode::Refuse;
    state.signIn();
    ASSERT_TRUE(spinUntil([&] { return snacks.isShowing(); }, 15000));
    const QString expected = account.errorText().isEmpty()
        ? QStringLiteral("Sign-in did not complete. Please try again.") : account.errorText();
    EXPECT_EQ(snacks.message(), expected);
    EXPECT_EQ(state.accountView(), QStringLiteral("signIn"));
}

TEST(SettingsAccountSection, ABuildWithoutSignInSaysItIsNotAvailable)
{
    AccountWorld world;
    world.start();
    AccountServiceOptions options = world.accountOptions();
    options.redirectUri.clear();
    AccountService account(world.session, options);
    world.signInAsGuest();
    waitForTask(account.initialize());
    PageServices page(world.preferences);
    SettingsScreenState state;
    state.setDeps(page.deps(nullptr, &account));
    EXPECT_EQ(account.snapshot().kind, PlatformAccountKind::unavailable);
    EXPECT_EQ(state.accountView(), QStringLiteral("unavailable"));
    account.dispose();
}

// The switches go to the feedback service, which stores them and stays
// silent and still while they are off; a new page reads them back.
TEST(SettingsSwitches, StoredAndApplied)
{
    struct Haptics : HapticsPort {
        void perform(HapticKind kind) override { kinds.push_back(kind); }
        std::vector<HapticKind> kinds;
    };
    const QString source = qEnvironmentVariable("TAMSEL_SOURCE_DIR");
    auto channels = std::make_shared<ChannelRegistry>();
    RecordingAudioChannel audio(channels, source);
    auto preferences = PreferencesStore::inMemory();
    auto haptics = std::make_shared<Haptics>();
    auto assets = std::make_shared<AssetStore>(source);
    FeedbackService feedback(preferences, std::make_shared<SeededRandom>(1), haptics, assets, channels);
    feedback.loadSwitches();
    ThemeProvider theme(preferences);
    SettingsScreenState state;
    state.setDeps({.feedback = &feedback, .theme = &theme});
    ASSERT_TRUE(state.sfxEnabled());
    ASSERT_TRUE(state.hapticsEnabled());

    state.setSfxEnabled(false);
    state.setHapticsEnabled(false);
    EXPECT_FALSE(state.sfxEnabled());
    EXPECT_FALSE(state.hapticsEnabled());
    feedback.correct();
    EXPECT_TRUE(haptics->kinds.empty());
    // Sounds back on: the next cue is the first and only one heard.
    state.setSfxEnabled(true);
    feedback.tap();
    ASSERT_TRUE(spinUntil([&] { return !audio.plays().isEmpty(); }));
    ASSERT_EQ(audio.plays().size(), 1);
    EXPECT_EQ(audio.plays().first().arguments.value(QStringLiteral("asset")).toString(), QStringLiteral("sfx/tap.wav"));
    EXPECT_TRUE(haptics->kinds.empty());

    state.setSfxEnabled(false);
    EXPECT_TRUE(spinUntil([&] { return preferences->getBool(QStringLiteral("sfx_enabled")) == false; }));
    EXPECT_TRUE(spinUntil([&] { return preferences->getBool(QStringLiteral("haptics_enabled")) == false; }));
    FeedbackService reopened(preferences, std::make_shared<SeededRandom>(2), haptics, assets, channels);
    reopened.loadSwitches();
    SettingsScreenState again;
    again.setDeps({.feedback = &reopened, .theme = &theme});
    EXPECT_FALSE(again.sfxEnabled());
    EXPECT_FALSE(again.hapticsEnabled());
}

} // namespace
