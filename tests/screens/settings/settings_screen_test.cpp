// The settings page offscreen over the composed services: pictured whole in
// "current" light and "earth" dark; the mode segments, palette chips and
// switches change what the app uses and what it stores; the links reach the
// URL launcher or say where to go; "View all sources" opens its page; a
// gameplay-data deletion without a server says it failed.
#include "channel_names.h"
#include "message_channel.h"
#include "services/shell/feedback_service.h"
#include "support/screen_host.h"

#include <QQuickItem>

#include <gtest/gtest.h>

namespace {

const QString kSettingsFile = QStringLiteral("screens/settings/SettingsScreen.qml");

struct SettingsHost : ScreenHost {
    QStringList launched;
    bool opens = true;

    explicit SettingsHost(QSize size) : ScreenHost(size)
    {
        harness.channels().setHandler(QString::fromLatin1(Channels::urlLauncher),
                                      [this](QString, QVariant arguments) -> QCoro::Task<QVariant> {
                                          launched << arguments.toMap().value(QStringLiteral("url")).toString();
                                          co_return opens;
                                      });
    }
    bool open()
    {
        return loadPages() && openPage(kSettingsFile, QStringLiteral("settingsScreen"));
    }
    bool checked(const QString &name)
    {
        QQuickItem *item = find(name);
        return item && item->property("checked").toBool();
    }
};

} // namespace

TEST(SettingsScreen, ThePageIsPicturedWhole)
{
    SettingsHost host(QSize(480, 1900));
    ASSERT_TRUE(host.open()) << host.warnings().toStdString();
    EXPECT_NE(host.find(QStringLiteral("settingsModes")), nullptr);
    EXPECT_NE(host.find(QStringLiteral("settingsDeleteGameplay")), nullptr);
    EXPECT_TRUE(host.text(QStringLiteral("settingsVersion")).startsWith(QStringLiteral("Tamsel v")));
    // The account service has loaded no state here (no start-up tasks
    // run), so the section says sign-in is not available.
    EXPECT_NE(host.find(QStringLiteral("settingsSignInUnavailable")), nullptr);
    EXPECT_EQ(host.find(QStringLiteral("settingsSignedIn")), nullptr);
    host.pictures(QStringLiteral("settings"));

    QQuickItem *list = host.find(QStringLiteral("settingsList"));
    ASSERT_NE(list, nullptr);
    // The whole page fits this window: nothing is cut off below.
    EXPECT_LE(list->property("contentHeight").toReal(), list->height() + 1);
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.warnings().toStdString();
}

TEST(SettingsScreen, ModePaletteAndSwitchesAreAppliedAndStored)
{
    SettingsHost host(QSize(480, 900));
    ASSERT_TRUE(host.open()) << host.warnings().toStdString();
    const auto theme = host.harness.services().get<ThemeProvider>();
    const auto feedback = host.harness.services().get<FeedbackService>();

    ASSERT_TRUE(host.clicks.click(QStringLiteral("settingsMode_Dark")));
    EXPECT_TRUE(spinUntil([&] { return theme->mode() == ThemeMode::dark; }));
    EXPECT_TRUE(host.find(QStringLiteral("settingsMode_Dark"))->property("selected").toBool());
    EXPECT_FALSE(host.find(QStringLiteral("settingsMode_System"))->property("selected").toBool());
    EXPECT_TRUE(spinUntil([&] { return host.preferences->getString(QStringLiteral("theme_mode")) == QStringLiteral("dark"); }));

    // The fourth chip is "earth"; choosing it again keeps it chosen.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(host.clicks.click(QStringLiteral("settingsPalette_3")));
        EXPECT_TRUE(spinUntil([&] { return theme->palette() == TamselPalette::earth; }));
        EXPECT_TRUE(host.checked(QStringLiteral("settingsPalette_3")));
        EXPECT_FALSE(host.checked(QStringLiteral("settingsPalette_1")));
    }
    EXPECT_TRUE(spinUntil([&] { return host.preferences->getString(QStringLiteral("theme_palette")) == QStringLiteral("earth"); }));

    ASSERT_TRUE(feedback->isSfxEnabled());
    ASSERT_TRUE(host.checked(QStringLiteral("settingsSound")));
    ASSERT_TRUE(host.clicks.click(QStringLiteral("settingsSound")));
    EXPECT_TRUE(spinUntil([&] { return !feedback->isSfxEnabled(); }));
    EXPECT_FALSE(host.checked(QStringLiteral("settingsSound")));
    EXPECT_TRUE(spinUntil([&] { return host.preferences->getBool(QStringLiteral("sfx_enabled")) == false; }));
    ASSERT_TRUE(host.clicks.click(QStringLiteral("settingsHaptics")));
    EXPECT_TRUE(spinUntil([&] { return !feedback->isHapticsEnabled(); }));
    EXPECT_TRUE(spinUntil([&] { return host.preferences->getBool(QStringLiteral("haptics_enabled")) == false; }));

    // A page opened again shows what was stored.
    ASSERT_TRUE(host.clicks.click(QStringLiteral("appBarBack")));
    ASSERT_TRUE(spinUntil([&] { return !host.find(QStringLiteral("settingsScreen")); }));
    ASSERT_TRUE(host.openPage(kSettingsFile, QStringLiteral("settingsScreen")));
    EXPECT_FALSE(host.checked(QStringLiteral("settingsSound")));
    EXPECT_FALSE(host.checked(QStringLiteral("settingsHaptics")));
    EXPECT_TRUE(host.checked(QStringLiteral("settingsPalette_3")));
    host.pictures(QStringLiteral("settings_top"));
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.warnings().toStdString();
}

TEST(SettingsScreen, LinksOpenOutsideOrSayWhereToGo)
{
    SettingsHost host(QSize(480, 900));
    ASSERT_TRUE(host.open()) << host.warnings().toStdString();

    ASSERT_TRUE(host.clicks.click(QStringLiteral("settingsTerms")));
    ASSERT_TRUE(spinUntil([&] { return host.launched.size() == 1; }));
    EXPECT_TRUE(host.launched.first().endsWith(QStringLiteral("/terms/")));
    EXPECT_EQ(host.find(QStringLiteral("snackBar")), nullptr);

    host.opens = false;
    ASSERT_TRUE(host.clicks.click(QStringLiteral("settingsPrivacy")));
    const QString said = host.snack();
    EXPECT_TRUE(said.startsWith(QStringLiteral("Couldn't open the page. Visit "))) << said.toStdString();
    EXPECT_TRUE(said.endsWith(QStringLiteral("/privacy/."))) << said.toStdString();

    ASSERT_TRUE(host.clicks.click(QStringLiteral("settingsSources")));
    ASSERT_TRUE(spinUntil([&] {
        return host.find(QStringLiteral("settings_sources_page")) && !host.harness.root()->property("busy").toBool();
    }));
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.warnings().toStdString();
}

TEST(SettingsScreen, DeletionAsksFirstAndSaysWhenTheServerCannotBeReached)
{
    SettingsHost host(QSize(480, 900));
    ASSERT_TRUE(host.open()) << host.warnings().toStdString();

    ASSERT_TRUE(host.clicks.click(QStringLiteral("settingsDeleteGameplay")));
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("deleteGameplayCancel")), nullptr);
    host.pictures(QStringLiteral("settings_delete_dialog"));
    ASSERT_TRUE(host.clicks.click(QStringLiteral("deleteGameplayCancel")));
    ASSERT_TRUE(spinUntil([&] { return !host.find(QStringLiteral("deleteGameplayCancel")); }));
    EXPECT_EQ(host.find(QStringLiteral("snackBar")), nullptr);

    // No game server in this configuration: the request fails.
    ASSERT_TRUE(host.clicks.click(QStringLiteral("settingsDeleteGameplay")));
    ASSERT_TRUE(host.clicks.click(QStringLiteral("deleteGameplayConfirm")));
    EXPECT_EQ(host.snack(), QStringLiteral("Could not delete server data. Please try again."));
    EXPECT_EQ(host.text(QStringLiteral("settingsDeleteGameplay")), QStringLiteral("Delete gameplay data"));
    EXPECT_TRUE(host.find(QStringLiteral("settingsDeleteGameplay"))->isEnabled());
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.warnings().toStdString();
}
