// The real app by keyboard alone: past the welcome, a category's length
// picker opened and closed, the You tab, the statistics page scrolled by
// keys, settings changed with Space and Enter, and the "Delete gameplay
// data?" dialog holding the keys while the page behind takes none;
// pictured on the way.
#include "support/app_harness.h"

#include "composition/app_services.h"
#include "services/shell/feedback_service.h"
#include "services/shell/tab_controller_service.h"
#include "support/fake_game_server.h"
#include "support/fixed_day_clock.h"
#include "support/focus_walk.h"
#include "support/modal_layer_check.h"
#include "support/test_util.h"
#include "theme/theme_provider.h"

#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

using FocusWalk::focusedName;
using FocusWalk::key;
using FocusWalk::tabTo;

TEST(KeyboardJourney, HomeYouStatisticsAndSettingsByKeys)
{
    // A game server, so that settings offer the gameplay-data deletion.
    const auto clock = std::make_shared<FixedDayClock>();
    FakeGameServer server{clock};
    AppHarness app({}, QSize(1280, 720));
    app.configure([&](AppServices::RootOptions &options) {
        options.clock = clock;
        options.session.endpoint = server.endpoint();
        options.session.serverKey = server.serverKey();
        options.session.allowPlainLoopback = true;
    });
    ASSERT_TRUE(app.start()) << app.warnings().join('\n').toStdString();
    app.view().requestActivate();
    QQuickWindow *window = &app.view();
    const auto tabs = app.services()->get<TabControllerService>();

    ASSERT_NE(app.waitFor(QStringLiteral("welcome_skip")), nullptr);
    ASSERT_TRUE(tabTo(window, QStringLiteral("welcome_skip")));
    app.screenshot(QStringLiteral("keyboard_welcome_skip_focused"));
    key(window, Qt::Key_Return);
    ASSERT_NE(app.waitFor(QStringLiteral("home_category_all")), nullptr);

    // The picker takes focus; Space there never reaches the tabs behind it.
    ASSERT_TRUE(tabTo(window, QStringLiteral("home_category_all")));
    key(window, Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return focusedName(window).startsWith(QStringLiteral("home_length_")); }));
    app.screenshot(QStringLiteral("keyboard_length_picker"));
    for (int i = 0; i < 6; ++i) {
        key(window, Qt::Key_Tab);
        EXPECT_TRUE(focusedName(window).startsWith(QStringLiteral("home_length_"))) << focusedName(window).toStdString();
    }
    key(window, Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return focusedName(window) == QStringLiteral("home_category_all"); }));
    EXPECT_EQ(tabs->selectedDestination(), 0);
    app.screenshot(QStringLiteral("keyboard_home_focus_back"));

    // The You tab by Enter, the statistics page by Space, scrolled by End.
    ASSERT_TRUE(tabTo(window, QStringLiteral("tab_you")));
    key(window, Qt::Key_Enter);
    ASSERT_TRUE(spinUntil([&] { return tabs->selectedDestination() == 3; }));
    ASSERT_NE(app.waitFor(QStringLiteral("you_progress")), nullptr);
    ASSERT_TRUE(tabTo(window, QStringLiteral("you_progress")));
    app.screenshot(QStringLiteral("keyboard_you"));
    key(window, Qt::Key_Space);
    ASSERT_NE(app.waitFor(QStringLiteral("you_progress_page")), nullptr);
    ASSERT_TRUE(tabTo(window, QStringLiteral("statsList")));
    QQuickItem *stats = app.find(QStringLiteral("statsList"));
    key(window, Qt::Key_End);
    EXPECT_TRUE(spinUntil([&] { return stats->property("contentY").toReal() > 0; })) << "the page scrolls to Milestones";
    app.screenshot(QStringLiteral("keyboard_statistics_end"));
    ASSERT_TRUE(tabTo(window, QStringLiteral("appBarBack")));
    key(window, Qt::Key_Return);
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("you_progress_page")));

    // Settings: a mode by Space, a palette by Enter, a switch by Space.
    ASSERT_TRUE(tabTo(window, QStringLiteral("you_settings")));
    key(window, Qt::Key_Return);
    ASSERT_NE(app.waitFor(QStringLiteral("you_settings_page")), nullptr);
    const auto theme = app.services()->get<ThemeProvider>();
    const auto feedback = app.services()->get<FeedbackService>();
    ASSERT_TRUE(tabTo(window, QStringLiteral("settingsMode_Dark")));
    key(window, Qt::Key_Space);
    EXPECT_TRUE(spinUntil([&] { return theme->mode() == ThemeMode::dark; }));
    ASSERT_TRUE(tabTo(window, QStringLiteral("settingsPalette_3")));
    key(window, Qt::Key_Return);
    EXPECT_TRUE(spinUntil([&] { return theme->palette() == TamselPalette::earth; }));
    app.screenshot(QStringLiteral("keyboard_settings_earth_dark"));
    ASSERT_TRUE(tabTo(window, QStringLiteral("settingsHaptics")));
    key(window, Qt::Key_Space);
    EXPECT_TRUE(spinUntil([&] { return !feedback->hapticsEnabled(); }));
    app.screenshot(QStringLiteral("keyboard_settings_haptics"));

    // The dialog holds the keys: the mode behind never changes, the page
    // never leaves, and Escape closes the dialog alone.
    QSignalSpy themeChanges(theme.get(), &ThemeProvider::choiceChanged);
    ASSERT_TRUE(tabTo(window, QStringLiteral("settingsDeleteGameplay")));
    ModalLayerCheck::Layer dialog{
        window, [&] { return app.find(QStringLiteral("settingsDeleteGameplay")); },
        [&] { return ModalLayerCheck::findLayer(window, QStringLiteral("deleteGameplayDialog")); },
        [&] { return app.find(QStringLiteral("settingsMode_System")); },
        [&] { return int(themeChanges.size()) + (app.find(QStringLiteral("you_settings_page")) ? 0 : 1000); }};
    const QStringList faults = ModalLayerCheck::faults(dialog);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    EXPECT_EQ(theme->mode(), ThemeMode::dark);
    ASSERT_NE(app.find(QStringLiteral("you_settings_page")), nullptr);
    ASSERT_TRUE(spinUntil([&] { return focusedName(window) == QStringLiteral("settingsDeleteGameplay"); }));
    ASSERT_TRUE(tabTo(window, QStringLiteral("settingsSupport")));
    QQuickItem *list = app.find(QStringLiteral("settingsList"));
    EXPECT_TRUE(spinUntil([&] { return list->property("contentY").toReal() > 0; }))
        << "the focused link is scrolled into view";
    ASSERT_TRUE(tabTo(window, QStringLiteral("appBarBack")));
    key(window, Qt::Key_Space);
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("you_settings_page")));
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}
