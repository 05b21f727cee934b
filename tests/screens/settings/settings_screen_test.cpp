// The settings page offscreen over the composed services: pictured whole in
// "current" light and "earth" dark; the mode segments, palette chips and
// switches change what the app uses and what it stores; the links show their
// outlined icons and reach the URL launcher or say where to go; "View all
// sources" opens its page; a
// gameplay-data deletion the server refuses says it failed, and a build
// without a game server offers none and says why.
#include "channel_names.h"
#include "message_channel.h"
#include "services/shell/feedback_service.h"
#include "support/fake_game_server.h"
#include "support/fixed_day_clock.h"
#include "support/focus_walk.h"
#include "support/modal_layer_check.h"
#include "support/screen_host.h"
#include "theme/tamsel_colors.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QFileInfo>
#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

const QString kSettingsFile = QStringLiteral("screens/settings/SettingsScreen.qml");

struct SettingsHost : ScreenHost {
    QStringList launched;
    bool opens = true;

    explicit SettingsHost(QSize size, const std::function<void(AppServices::RootOptions &)> &adjust = {})
        : ScreenHost(size, adjust)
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

// The session reaches `server` (a loopback game server), both on `clock`.
std::function<void(AppServices::RootOptions &)> servedBy(FakeGameServer &server, std::shared_ptr<Clock> clock)
{
    return [&server, clock](AppServices::RootOptions &options) {
        options.clock = clock;
        options.session.endpoint = server.endpoint();
        options.session.serverKey = server.serverKey();
        options.session.allowPlainLoopback = true;
        options.session.requestTimeout = std::chrono::milliseconds(5000);
    };
}

} // namespace

TEST(SettingsScreen, ThePageIsPicturedWhole)
{
    SettingsHost host(QSize(480, 1900));
    ASSERT_TRUE(host.open()) << host.warnings().toStdString();
    EXPECT_NE(host.find(QStringLiteral("settingsModes")), nullptr);
    // No game server here: the section says why nothing is offered.
    EXPECT_NE(host.find(QStringLiteral("settingsDeleteGameplayUnavailable")), nullptr);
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
        return host.find(QStringLiteral("sourcesScreen")) && !host.harness.root()->property("busy").toBool();
    }));
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.warnings().toStdString();
}

// Each link shows the outlined form of its icon, drawn in the accent colour,
// and is still read by its label.
TEST(SettingsScreen, LinksShowTheirOutlinedIconsInAccent)
{
    SettingsHost host(QSize(480, 1900));
    ASSERT_TRUE(host.open()) << host.warnings().toStdString();
    const QColor accent = TamselColors::forPalette(TamselPalette::current, Brightness::light).accent();
    for (const auto &[row, icon, label] :
         {std::tuple{"settingsSources", "menu_book_outlined", "View all sources"},
          std::tuple{"settingsMerch", "storefront_outlined", "Tamsel merch"},
          std::tuple{"settingsPrivacy", "privacy_tip_outlined", "Privacy Policy"},
          std::tuple{"settingsTerms", "gavel_outlined", "Terms of Service"},
          std::tuple{"settingsSupport", "mail_outline", "Contact support"}}) {
        QQuickItem *link = host.clicks.waitFor(QString::fromLatin1(row));
        ASSERT_NE(link, nullptr) << row;
        QQuickItem *shown = findVisibleItem(link, QStringLiteral("rowIcon"));
        ASSERT_NE(shown, nullptr) << row;
        EXPECT_EQ(QFileInfo(shown->property("source").toUrl().toLocalFile()).fileName(), QString::fromLatin1(icon) + ".svg");
        EXPECT_TRUE(shown->property("ready").toBool()) << icon << " does not read as an SVG";
        EXPECT_EQ(shown->property("color").value<QColor>(), accent) << row;
        EXPECT_EQ(shown->width(), 18) << row;
        QAccessibleInterface *a11y = QAccessible::queryAccessibleInterface(link);
        ASSERT_NE(a11y, nullptr) << row;
        EXPECT_EQ(a11y->text(QAccessible::Name), QString::fromLatin1(label));
    }
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.warnings().toStdString();
}

TEST(SettingsScreen, DeletionAsksFirstAndSaysWhenTheServerRefuses)
{
    const auto clock = std::make_shared<FixedDayClock>();
    FakeGameServer server{clock};
    server.setRpc(QStringLiteral("tamsel_privacy_delete"), [](const FakeGameServer::RpcCall &) {
        return FakeGameServer::RpcReply::error(14, QStringLiteral("unavailable"));
    });
    SettingsHost host(QSize(480, 900), servedBy(server, clock));
    ASSERT_TRUE(host.open()) << host.warnings().toStdString();
    EXPECT_EQ(host.find(QStringLiteral("settingsDeleteGameplayUnavailable")), nullptr);

    ASSERT_TRUE(host.clicks.click(QStringLiteral("settingsDeleteGameplay")));
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("deleteGameplayCancel")), nullptr);
    host.pictures(QStringLiteral("settings_delete_dialog"));
    ASSERT_TRUE(host.clicks.click(QStringLiteral("deleteGameplayCancel")));
    ASSERT_TRUE(spinUntil([&] { return !host.find(QStringLiteral("deleteGameplayCancel")); }));
    EXPECT_EQ(host.find(QStringLiteral("snackBar")), nullptr);

    // The server refuses: the request fails.
    ASSERT_TRUE(host.clicks.click(QStringLiteral("settingsDeleteGameplay")));
    ASSERT_TRUE(host.clicks.click(QStringLiteral("deleteGameplayConfirm")));
    EXPECT_EQ(host.snack(), QStringLiteral("Could not delete server data. Please try again."));
    EXPECT_EQ(host.text(QStringLiteral("settingsDeleteGameplay")), QStringLiteral("Delete gameplay data"));
    EXPECT_TRUE(host.find(QStringLiteral("settingsDeleteGameplay"))->isEnabled());
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.warnings().toStdString();
}

// The default build names no game server: "Delete gameplay data" is not
// offered, and the section says why instead.
TEST(SettingsScreen, WithoutAGameServerDeletionIsNotOfferedAndSaysWhy)
{
    SettingsHost host(QSize(480, 1900));
    ASSERT_TRUE(host.open()) << host.warnings().toStdString();
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("settingsDeleteGameplayUnavailable")), nullptr);
    EXPECT_EQ(host.text(QStringLiteral("settingsDeleteGameplayUnavailable")),
              QStringLiteral("Deleting gameplay data needs a connection to the game server, and this version of "
                             "Tamsel isn\u2019t connected to one."));
    EXPECT_EQ(host.find(QStringLiteral("settingsDeleteGameplay")), nullptr);
    EXPECT_EQ(host.find(QStringLiteral("snackBar")), nullptr);
    host.pictures(QStringLiteral("settings_offline"));
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.warnings().toStdString();
}

// "Delete gameplay data?" holds the keys: focus moves in and stays, the
// theme's segment behind never takes Space, Escape closes the dialog and
// leaves the page, Return works after a click, and focus returns to the
// button; nothing is deleted.
TEST(SettingsScreen, TheDeletionDialogHoldsTheKeys)
{
    const auto clock = std::make_shared<FixedDayClock>();
    FakeGameServer server{clock};
    SettingsHost host(QSize(480, 900), servedBy(server, clock));
    ASSERT_TRUE(host.open()) << host.warnings().toStdString();
    QQuickWindow *window = &host.harness.view();
    window->requestActivate();
    const auto theme = host.harness.services().get<ThemeProvider>();
    QSignalSpy themeChanges(theme.get(), &ThemeProvider::choiceChanged);
    ASSERT_TRUE(FocusWalk::tabTo(window, QStringLiteral("settingsDeleteGameplay")));
    ModalLayerCheck::Layer dialog{
        window, [&] { return host.find(QStringLiteral("settingsDeleteGameplay")); },
        [&] { return ModalLayerCheck::findLayer(window, QStringLiteral("deleteGameplayDialog")); },
        [&] { return host.find(QStringLiteral("settingsMode_Light")); },
        [&] { return int(themeChanges.size()) + (host.find(QStringLiteral("settingsScreen")) ? 0 : 1000); }};
    const QStringList faults = ModalLayerCheck::faults(dialog);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    EXPECT_NE(host.find(QStringLiteral("settingsScreen")), nullptr);
    EXPECT_EQ(host.find(QStringLiteral("snackBar")), nullptr) << "nothing was deleted";
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.warnings().toStdString();
}

namespace {
// Invokes a screen reader's action on the named item, as the bus would.
void act(SettingsHost &host, const char *name, const QString &action = QAccessibleActionInterface::pressAction())
{
    QQuickItem *item = host.find(QString::fromLatin1(name));
    ASSERT_NE(item, nullptr) << name;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    ASSERT_TRUE(iface && iface->actionInterface()) << name;
    iface->actionInterface()->doAction(action);
    QCoreApplication::processEvents();
}
bool readsChecked(SettingsHost &host, const char *name)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(host.find(QString::fromLatin1(name)));
    return iface && iface->state().checked;
}
} // namespace

// What a screen reader does is applied and stored, and the screen, the
// accessibility tree and the stored value agree: one mode and one palette
// checked, switches as stored.
TEST(SettingsScreen, ScreenReaderActionsApplyAndStore)
{
    SettingsHost host(QSize(480, 900));
    ASSERT_TRUE(host.open()) << host.warnings().toStdString();
    const auto theme = host.harness.services().get<ThemeProvider>();
    const auto feedback = host.harness.services().get<FeedbackService>();

    struct Switch {
        const char *name;
        const char *key;
        bool (FeedbackService::*value)() const;
        QString action;
    } switches[] = {
        {"settingsHaptics", "haptics_enabled", &FeedbackService::hapticsEnabled, QAccessibleActionInterface::pressAction()},
        {"settingsSound", "sfx_enabled", &FeedbackService::sfxEnabled, QAccessibleActionInterface::toggleAction()},
    };
    for (const Switch &s : switches) {
        for (bool expected : {false, true}) {
            act(host, s.name, s.action);
            EXPECT_EQ(((*feedback).*s.value)(), expected) << s.name;
            EXPECT_EQ(host.preferences->getBool(QString::fromLatin1(s.key)), expected) << s.name;
            EXPECT_EQ(host.checked(QString::fromLatin1(s.name)), expected) << s.name;
            EXPECT_EQ(readsChecked(host, s.name), expected) << s.name;
        }
    }

    struct Choice {
        const char *name;
        std::function<bool()> applied;
        QString stored;
        const char *storedKey;
    } choices[] = {
        {"settingsMode_Dark", [&] { return theme->mode() == ThemeMode::dark; }, "dark", "theme_mode"},
        {"settingsPalette_3", [&] { return theme->palette() == TamselPalette::earth; }, "earth", "theme_palette"},
        {"settingsMode_Light", [&] { return theme->mode() == ThemeMode::light; }, "light", "theme_mode"},
        {"settingsPalette_0", [&] { return theme->palette() == TamselPalette::classic; }, "classic", "theme_palette"},
    };
    for (const Choice &c : choices) {
        for (int twice = 0; twice < 2; ++twice) {
            act(host, c.name);
            EXPECT_TRUE(spinUntil(c.applied)) << c.name;
            EXPECT_TRUE(spinUntil([&] { return host.preferences->getString(QString::fromLatin1(c.storedKey)) == c.stored; }))
                << c.name;
            const QString group = QString::fromLatin1(c.name).section('_', 0, 0);
            int checked = 0;
            for (const char *suffix : {"_System", "_Light", "_Dark", "_0", "_1", "_2", "_3"}) {
                const QString other = QString::fromLatin1(suffix);
                QQuickItem *item = host.find(group + other);
                if (!item)
                    continue;
                checked += item->property("checked").toBool();
                EXPECT_EQ(readsChecked(host, (group + other).toLatin1().constData()), group + other == QLatin1String(c.name))
                    << (group + other).toStdString();
            }
            EXPECT_EQ(checked, 1) << c.name;
        }
    }
    QAccessibleInterface *chip = QAccessible::queryAccessibleInterface(host.find(QStringLiteral("settingsPalette_1")));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->role(), QAccessible::RadioButton);
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.warnings().toStdString();
}

// Each link and button does what a click does on the press action, once.
TEST(SettingsScreen, PressActionOfLinksAndButtons)
{
    const auto clock = std::make_shared<FixedDayClock>();
    FakeGameServer server{clock};
    SettingsHost host(QSize(480, 900), servedBy(server, clock));
    ASSERT_TRUE(host.open()) << host.warnings().toStdString();
    act(host, "settingsTerms");
    ASSERT_TRUE(spinUntil([&] { return host.launched.size() == 1; }));
    act(host, "settingsDeleteGameplay");
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("deleteGameplayCancel")), nullptr);
    act(host, "deleteGameplayCancel");
    ASSERT_TRUE(spinUntil([&] { return !host.find(QStringLiteral("deleteGameplayCancel")); }));
    act(host, "appBarBack");
    ASSERT_TRUE(spinUntil([&] { return !host.find(QStringLiteral("settingsScreen")); }));
    EXPECT_EQ(host.launched.size(), 1);
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.warnings().toStdString();
}

// Keyboard alone: Tab reaches every control with a ring, the page scrolls to
// the focused one, and Space and Enter change what they show.
TEST(SettingsScreen, KeyboardReachesEveryControlWithARing)
{
    SettingsHost host(QSize(480, 600));
    ASSERT_TRUE(host.open()) << host.warnings().toStdString();
    QQuickWindow *window = &host.harness.view();
    window->requestActivate();
    QQuickItem *page = host.find(QStringLiteral("settingsScreen"));
    QQuickItem *list = host.find(QStringLiteral("settingsList"));
    const QList<QQuickItem *> round = FocusWalk::tabRound(window);
    for (QQuickItem *target : FocusWalk::pressables(page))
        EXPECT_TRUE(FocusWalk::reached(target, round)) << FocusWalk::nameOf(target).toStdString();
    for (QQuickItem *item : round) {
        item->forceActiveFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        if (list->isAncestorOf(item)) {
            const QRectF shown = item->mapRectToItem(list, QRectF(0, 0, item->width(), item->height()));
            EXPECT_GE(shown.top(), 0) << FocusWalk::nameOf(item).toStdString();
            EXPECT_LE(shown.bottom(), list->height()) << FocusWalk::nameOf(item).toStdString();
        }
        EXPECT_TRUE(FocusWalk::drawsRing(window, item)) << FocusWalk::nameOf(item).toStdString();
    }
    const auto theme = host.harness.services().get<ThemeProvider>();
    ASSERT_TRUE(FocusWalk::tabTo(window, QStringLiteral("settingsMode_Dark")));
    FocusWalk::key(window, Qt::Key_Return);
    EXPECT_TRUE(spinUntil([&] { return theme->mode() == ThemeMode::dark; }));
    ASSERT_TRUE(FocusWalk::tabTo(window, QStringLiteral("settingsPalette_2")));
    FocusWalk::key(window, Qt::Key_Space);
    EXPECT_TRUE(spinUntil([&] { return theme->palette() == TamselPalette::ocean; }));
    ASSERT_TRUE(FocusWalk::tabTo(window, QStringLiteral("settingsHaptics")));
    FocusWalk::key(window, Qt::Key_Enter);
    EXPECT_TRUE(spinUntil([&] { return !host.checked(QStringLiteral("settingsHaptics")); }));
    EXPECT_TRUE(spinUntil([&] { return host.preferences->getBool(QStringLiteral("haptics_enabled")) == false; }));
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.warnings().toStdString();
}
