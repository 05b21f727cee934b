// Journeys through the real app: first run, onboarding, the tabs.
#include "support/app_harness.h"

#include "services/analytics/analytics_service.h"
#include "composition/app_services.h"
#include "services/shell/tab_controller_service.h"
#include "services/storage/preferences_store.h"
#include "support/quick_items.h"
#include "support/test_util.h"
#include "widgets/navigator.h"

#include <QFile>
#include <QQuickItem>

#include <gtest/gtest.h>

namespace {

#define EXPECT_NO_QML_WARNINGS(harness) \
    EXPECT_TRUE((harness).warnings().isEmpty()) << (harness).warnings().join('\n').toStdString()

} // namespace

TEST(FirstRun, ShowsTheWelcomeScreen)
{
    AppHarness app;
    ASSERT_TRUE(app.start()) << app.warnings().join('\n').toStdString();
    ASSERT_NE(app.waitFor(QStringLiteral("welcomeScreen")), nullptr);
    EXPECT_EQ(textOf(app.find(QStringLiteral("welcomeTitle"))), QStringLiteral("Tamsel"));
    EXPECT_EQ(textOf(app.find(QStringLiteral("welcomeTagline"))),
              QStringLiteral("Surprising facts about food,\nanimals, and the plant-based world."));
    EXPECT_EQ(textOf(app.find(QStringLiteral("welcome_start"))), QStringLiteral("Try a 5-question intro quiz →"));
    EXPECT_EQ(textOf(app.find(QStringLiteral("welcome_skip"))), QStringLiteral("Skip to categories"));
    EXPECT_EQ(app.find(QStringLiteral("mainScaffold")), nullptr);
    for (const auto &[palette, dark] : {std::pair{"current", false}, std::pair{"earth", true}}) {
        app.setTheme(QString::fromLatin1(palette), dark);
        EXPECT_TRUE(app.screenshot(QStringLiteral("welcome_%1_%2").arg(palette, dark ? "dark" : "light")));
    }
    EXPECT_NO_QML_WARNINGS(app);
}

// Skipping completes onboarding; every later start opens on the main page.
TEST(FirstRun, AfterOnboardingASecondStartOpensOnTheMainScaffold)
{
    std::shared_ptr<QTemporaryDir> home;
    {
        AppHarness first;
        home = first.home();
        ASSERT_TRUE(first.start());
        ASSERT_TRUE(first.click(QStringLiteral("welcome_skip")));
        ASSERT_NE(first.waitFor(QStringLiteral("mainScaffold")), nullptr);
        EXPECT_TRUE(first.waitUntilGone(QStringLiteral("welcomeScreen")));
        EXPECT_NO_QML_WARNINGS(first);
    }
    AppHarness second(home);
    ASSERT_TRUE(second.start());
    ASSERT_NE(second.waitFor(QStringLiteral("mainScaffold")), nullptr);
    EXPECT_EQ(second.find(QStringLiteral("welcomeScreen")), nullptr);
    EXPECT_EQ(second.services()->get<PreferencesStore>()->getBool(QStringLiteral("onboarding_complete")), true);
    EXPECT_NO_QML_WARNINGS(second);
}

// The install's analytics marks wait for the first frame, then reach the
// file without any write of the player's.
TEST(FirstRun, TheStartsMarksReachTheFileAfterItsFirstFrame)
{
    AppHarness app;
    ASSERT_TRUE(app.start());
    ASSERT_NE(app.waitFor(QStringLiteral("welcomeScreen")), nullptr);
    const auto preferences = app.services()->get<PreferencesStore>();
    ASSERT_FALSE(preferences->path().isEmpty());
    EXPECT_TRUE(spinUntil([&] {
        QFile file(preferences->path());
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("analytics_first_open_at_v1");
    }));
    EXPECT_FALSE(preferences->holdsWrites());
    EXPECT_NO_QML_WARNINGS(app);
}

// The intro quiz opens on the quiz page over the welcome screen; onboarding
// stays open until the quiz ends.
TEST(FirstRun, TheIntroQuizButtonOpensTheFirstQuiz)
{
    AppHarness app;
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.click(QStringLiteral("welcome_start")));
    ASSERT_NE(app.waitFor(QStringLiteral("quizScreen")), nullptr);
    EXPECT_EQ(textOf(app.find(QStringLiteral("quizPosition"))), QStringLiteral("1 / 5"));
    EXPECT_FALSE(app.services()->get<PreferencesStore>()->getBool(QStringLiteral("onboarding_complete")).value_or(false));
    EXPECT_NO_QML_WARNINGS(app);
}

TEST(MainScaffold, EveryTabOpensAndTheYouRowsOpenTheirPages)
{
    AppHarness app;
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.click(QStringLiteral("welcome_skip")));
    ASSERT_NE(app.waitFor(QStringLiteral("mainScaffold")), nullptr);

    struct Tab {
        const char *button;
        const char *page; // objectName of what it shows
        const char *title; // the placeholder's title, if it is one
        const char *shot;
    } tabs[] = {
        {"tab_discover", "discoverTab", nullptr, "discover"},
        {"tab_community", "eventsTab", nullptr, "community"},
        {"tab_you", "youTab", nullptr, "you"},
        {"tab_play", "homeScreen", nullptr, "play"},
    };
    for (const Tab &tab : tabs) {
        SCOPED_TRACE(tab.button);
        ASSERT_TRUE(app.click(QString::fromLatin1(tab.button)));
        QQuickItem *page = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            page = app.find(QString::fromLatin1(tab.page));
            return page && (!tab.title || page->property("title").toString() == QString::fromLatin1(tab.title));
        }));
        for (const auto &[palette, dark] : {std::pair{"current", false}, std::pair{"earth", true}}) {
            app.setTheme(QString::fromLatin1(palette), dark);
            EXPECT_TRUE(app.screenshot(QStringLiteral("tab_%1_%2_%3").arg(tab.shot, palette, dark ? "dark" : "light")));
        }
    }

    // Each You row opens its page on top of the scaffold; back returns.
    ASSERT_TRUE(app.click(QStringLiteral("tab_you")));
    for (const char *row : {"you_progress", "you_referrals", "you_forum_profile", "you_settings"}) {
        SCOPED_TRACE(row);
        const QString page = QString::fromLatin1(row) + QStringLiteral("_page");
        ASSERT_TRUE(app.click(QString::fromLatin1(row)));
        ASSERT_NE(app.waitFor(page), nullptr);
        ASSERT_TRUE(app.click(QStringLiteral("appBarBack")));
        EXPECT_TRUE(app.waitUntilGone(page));
        EXPECT_NE(app.waitFor(QStringLiteral("youTab")), nullptr);
    }
    EXPECT_NO_QML_WARNINGS(app);
}

// The back action on a child tab (reached from a card, not the bar) returns
// to its parent tab; on a top-level tab it does nothing here.
TEST(MainScaffold, BackOnAChildTabReturnsToItsParent)
{
    AppHarness app;
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.click(QStringLiteral("welcome_skip")));
    ASSERT_NE(app.waitFor(QStringLiteral("mainScaffold")), nullptr);
    const auto tabs = app.services()->get<TabControllerService>();
    tabs->goTo(TabIndex::stats, QStringLiteral("programmatic"));
    app.pressKey(Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return tabs->current() == TabIndex::you; }));
    EXPECT_EQ(tabs->trigger(), QStringLiteral("programmatic"));
    app.pressKey(Qt::Key_Escape);
    EXPECT_EQ(tabs->current(), TabIndex::you);
    EXPECT_NO_QML_WARNINGS(app);
}

// The child tab's back action belongs to the scaffold only while it is the
// current page: with a page on top, back closes that page first.
TEST(MainScaffold, BackClosesAPageOnTopBeforeItLeavesAChildTab)
{
    AppHarness app;
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.click(QStringLiteral("welcome_skip")));
    ASSERT_NE(app.waitFor(QStringLiteral("mainScaffold")), nullptr);
    ASSERT_TRUE(app.click(QStringLiteral("tab_you")));
    ASSERT_TRUE(app.click(QStringLiteral("you_settings")));
    ASSERT_NE(app.waitFor(QStringLiteral("you_settings_page")), nullptr);
    const auto tabs = app.services()->get<TabControllerService>();
    tabs->goTo(TabIndex::stats, QStringLiteral("programmatic"));

    app.pressKey(Qt::Key_Escape);
    EXPECT_TRUE(app.waitUntilGone(QStringLiteral("you_settings_page")));
    EXPECT_EQ(tabs->current(), TabIndex::stats);
    ASSERT_NE(app.waitFor(QStringLiteral("mainScaffold")), nullptr);
    app.pressKey(Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return tabs->current() == TabIndex::you; }));
    EXPECT_NO_QML_WARNINGS(app);
}

// The app's navigator tells the analytics observer of its pages.
TEST(MainScaffold, TheNavigatorIsGivenTheAnalyticsObserver)
{
    AppHarness app;
    ASSERT_TRUE(app.start());
    QQuickItem *pages = app.waitFor(QStringLiteral("pages"));
    ASSERT_NE(pages, nullptr);
    auto *navigator = pages->property("navigator").value<Navigator *>();
    ASSERT_NE(navigator, nullptr);
    EXPECT_EQ(navigator->observer(), app.services()->get<AnalyticsService>()->observer());
}
