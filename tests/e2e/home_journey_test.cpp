// Journeys from the home screen in the real app, on the small layout and on
// the dashboard: a category quiz through the length picker, a quickfire run
// and a survival run, each finished and back home; and a refresh. A start
// over a streak a freeze kept tells the player once. A tile's quiz and the
// latest discoveries start their quizzes (a test the sanitizers run).
#include "support/app_harness.h"

#include "providers/quiz_provider.h"
#include "providers/stats_provider.h"
#include "composition/app_services.h"
#include "services/progress/stats_service.h"
#include "services/storage/preferences_store.h"
#include "support/fixed_day_clock.h"
#include "support/quick_items.h"
#include "support/quiz_clicks.h"
#include "support/task_wait.h"
#include "support/test_util.h"
#include "utils/clock.h"
#include "widgets/snack_bar_queue.h"

#include <QDir>
#include <QFileInfo>
#include <QQuickItem>

#include <gtest/gtest.h>

namespace {

void playQuizToTheEnd(AppHarness &app)
{
    QuizClicks clicks{&app.view(), [&](const QString &name) { return app.find(name); }};
    const auto provider = app.services()->get<QuizProvider>();
    ASSERT_NE(app.waitFor(QStringLiteral("quizPlaying")), nullptr);
    const int total = provider->state()->totalQuestions();
    for (int i = 0; i < total; ++i) {
        ASSERT_TRUE(spinUntil([&] { return provider->state() && provider->state()->currentIndex() == i; }));
        ASSERT_NE(app.waitFor(QStringLiteral("quizPosition")), nullptr);
        ASSERT_TRUE(clicks.answer(*provider->state()->currentQuestion(), true));
        ASSERT_NE(app.waitFor(QStringLiteral("result-next-button")), nullptr);
        ASSERT_TRUE(app.click(QStringLiteral("result-next-button")));
    }
}

void journeys(QSize size, const char *layout)
{
    AppHarness app({}, size);
    // A known day whose waits end at once: the quick runs' pauses, their
    // clock and the refresh's minimum move with the app, not the wall.
    const auto clock = std::make_shared<FakeClock>();
    app.configure([clock](AppServices::RootOptions &options) { options.clock = clock; });
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.click(QStringLiteral("welcome_skip")));
    ASSERT_NE(app.waitFor(QStringLiteral("homeScreen")), nullptr);
    ASSERT_NE(app.waitFor(QString::fromLatin1(layout)), nullptr);

    // A category quiz of five, then its score on the home screen.
    ASSERT_TRUE(app.click(QStringLiteral("home_category_starter_reasons")));
    ASSERT_TRUE(app.click(QStringLiteral("home_length_5")));
    ASSERT_NE(app.waitFor(QStringLiteral("quizScreen")), nullptr);
    EXPECT_EQ(app.services()->get<QuizProvider>()->state()->totalQuestions(), 5);
    playQuizToTheEnd(app);
    // The round ends on its summary; "Back to Home" returns.
    ASSERT_NE(app.waitFor(QStringLiteral("summaryScreen")), nullptr);
    ASSERT_TRUE(app.click(QStringLiteral("summary-continue")));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("summaryScreen")));
    ASSERT_NE(app.waitFor(QStringLiteral("homeScreen")), nullptr);
    EXPECT_EQ(app.services()->get<QuizProvider>()->state(), nullptr);

    // Quickfire: answered until its results, then home.
    ASSERT_TRUE(app.click(QStringLiteral("home_quickfire")));
    ASSERT_NE(app.waitFor(QStringLiteral("quickfireScreen")), nullptr);
    ASSERT_TRUE(spinUntil([&] {
        if (app.find(QStringLiteral("quickfire_results")))
            return true;
        if (app.find(QStringLiteral("quickfire_option_0")))
            app.click(QStringLiteral("quickfire_option_0"));
        return false;
    }, 45000));
    EXPECT_NE(textOf(app.find(QStringLiteral("quickfire_result_answered"))), QStringLiteral("0"));
    ASSERT_TRUE(app.click(QStringLiteral("quickfire_back_home")));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("quickfireScreen")));

    // Survival: the first option until the run ends, then home.
    ASSERT_TRUE(app.click(QStringLiteral("home_survival")));
    ASSERT_NE(app.waitFor(QStringLiteral("survivalScreen")), nullptr);
    ASSERT_TRUE(spinUntil([&] {
        if (app.find(QStringLiteral("survival_results")))
            return true;
        if (app.find(QStringLiteral("survival_option_1")))
            app.click(QStringLiteral("survival_option_1"));
        return false;
    }, 45000));
    ASSERT_TRUE(app.click(QStringLiteral("survival_done")));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("survivalScreen")));

    // A refresh ends its indicator.
    QQuickItem *home = app.waitFor(QStringLiteral("homeScreen"));
    ASSERT_NE(home, nullptr);
    QMetaObject::invokeMethod(home, "requestRefresh");
    QObject *sprout = nullptr;
    for (QQuickItem *child : home->childItems()) {
        if (child->property("refreshing").isValid())
            sprout = child;
    }
    ASSERT_NE(sprout, nullptr);
    EXPECT_TRUE(sprout->property("refreshing").toBool());
    EXPECT_TRUE(spinUntil([&] { return !sprout->property("refreshing").toBool(); }, 15000));
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}

} // namespace

TEST(HomeJourney, EveryModeFromTheSmallLayout)
{
    journeys(QSize(420, 820), "home_list_layout");
}

TEST(HomeJourney, EveryModeFromTheDashboard)
{
    journeys(QSize(1280, 720), "home_desktop_dashboard");
}

namespace {

// Seeds the preferences of the app's home before it starts, as an earlier
// run left them.
void seedPreferences(const std::function<void(PreferencesStore &)> &seed)
{
    const QFileInfo file(PreferencesStore::defaultPath());
    ASSERT_TRUE(QDir().mkpath(file.absolutePath()));
    const auto preferences = PreferencesStore::openFile(file.absoluteFilePath());
    preferences->setBool(QStringLiteral("onboarding_complete"), true);
    seed(*preferences);
}

int freezeCues(const AppHarness &app)
{
    int count = 0;
    for (const auto &call : app.audio().plays())
        count += call.arguments.value(QStringLiteral("asset")).toString() == QStringLiteral("sfx/streak_freeze.wav") ? 1 : 0;
    return count;
}

} // namespace

// A start whose streak a freeze kept: the first home page says so once, with
// its cue, whether the freeze was taken by this start's streak check (the
// last play two days back) or by an earlier one whose notice was never shown.
TEST(HomeJourney, AFreezeThatKeptTheStreakIsToldOnceAtStart)
{
    const auto clock = std::make_shared<FixedDayClock>();
    const QString today = clock->today().toString(Qt::ISODate);
    const QString twoDaysBack = clock->today().addDays(-2).toString(Qt::ISODate);
    const QString yesterday = clock->today().addDays(-1).toString(Qt::ISODate);
    const struct {
        const char *name;
        QString streak;
        QString notice;
    } cases[] = {
        {"used by this start's streak check",
         QStringLiteral(R"({"currentStreak":5,"longestStreak":5,"lastPlayDate":"%1T12:00:00.000","streakFreezes":1,)"
                        R"("lastMonthlyFreezeAwarded":"%2","pendingFreezeToast":false})")
             .arg(twoDaysBack, today.left(7)),
         QStringLiteral("We protected your 5-day streak. Pick up where you left off!")},
        {"stored by an earlier start",
         QStringLiteral(R"({"currentStreak":0,"longestStreak":3,"lastPlayDate":"%1T12:00:00.000","streakFreezes":0,)"
                        R"("lastMonthlyFreezeAwarded":"%2","pendingFreezeToast":true})")
             .arg(yesterday, today.left(7)),
         QStringLiteral("We protected your streak with a free freeze. Keep going!")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<QTemporaryDir> home;
        {
            AppHarness app({}, QSize(1280, 720));
            home = app.home();
            app.configure([&](AppServices::RootOptions &options) { options.clock = clock; });
            seedPreferences([&](PreferencesStore &preferences) {
                preferences.setString(QStringLiteral("streak_data"), c.streak);
            });
            ASSERT_TRUE(app.start()) << app.warnings().join('\n').toStdString();
            QQuickItem *screen = app.waitFor(QStringLiteral("homeScreen"));
            ASSERT_NE(screen, nullptr);
            auto *snacks = screen->findChild<SnackBarQueue *>(QStringLiteral("homeSnacks"));
            ASSERT_NE(snacks, nullptr);
            ASSERT_TRUE(spinUntil([&] { return freezeCues(app) == 1; }, 15000));
            ASSERT_TRUE(spinUntil([&] { return snacks->message() == c.notice || !snacks->isShowing(); }));
            EXPECT_EQ(snacks->message(), c.notice);
            // Told, so no later start tells it again.
            const auto stats = app.services()->get<StatsService>();
            ASSERT_TRUE(spinUntil([&] { return !waitForTask(stats->getStreakData()).pendingFreezeToast; }));
            // Back on the home page from another tab, nothing more.
            ASSERT_TRUE(app.click(QStringLiteral("tab_you")));
            ASSERT_TRUE(app.click(QStringLiteral("tab_play")));
            ASSERT_NE(app.waitFor(QStringLiteral("homeScreen")), nullptr);
            EXPECT_EQ(freezeCues(app), 1);
            EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
        }
        AppHarness again(home, QSize(1280, 720));
        again.configure([&](AppServices::RootOptions &options) { options.clock = clock; });
        ASSERT_TRUE(again.start()) << again.warnings().join('\n').toStdString();
        ASSERT_NE(again.waitFor(QStringLiteral("homeScreen")), nullptr);
        const auto provider = again.services()->get<StatsProvider>();
        ASSERT_TRUE(spinUntil([&] { return provider->isLoaded(); }, 15000));
        EXPECT_FALSE(provider->streakData().pendingFreezeToast);
        EXPECT_EQ(freezeCues(again), 0);
    }
}

// The quiz provider's start from a home tile (its key made at run time) and
// from the latest discoveries: each opens its quiz. Run under the
// sanitizers, a key released once too often fails here.
TEST(HomeJourney, ATileAndTheLatestDiscoveriesStartTheirQuizzes)
{
    AppHarness app({}, QSize(1280, 800));
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.click(QStringLiteral("welcome_skip")));
    ASSERT_NE(app.waitFor(QStringLiteral("homeScreen")), nullptr);
    const auto provider = app.services()->get<QuizProvider>();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(app.click(QStringLiteral("home_category_starter_nutrition")));
        ASSERT_TRUE(app.click(QStringLiteral("home_length_5")));
        ASSERT_NE(app.waitFor(QStringLiteral("quizPlaying")), nullptr);
        ASSERT_TRUE(spinUntil([&] { return provider->state() != nullptr; }));
        EXPECT_EQ(provider->state()->category(), QStringLiteral("starter_nutrition"));
        EXPECT_EQ(provider->state()->totalQuestions(), 5);
        ASSERT_TRUE(app.click(QStringLiteral("leaveQuiz")));
        ASSERT_TRUE(app.waitUntilGone(QStringLiteral("quizScreen")));

        ASSERT_TRUE(app.click(QStringLiteral("latestDiscoveriesPlay")));
        ASSERT_NE(app.waitFor(QStringLiteral("quizPlaying")), nullptr);
        ASSERT_TRUE(spinUntil([&] { return provider->state() != nullptr; }));
        EXPECT_EQ(provider->state()->category(), QStringLiteral("latest_discoveries"));
        EXPECT_GE(provider->state()->totalQuestions(), 1);
        ASSERT_TRUE(app.click(QStringLiteral("leaveQuiz")));
        ASSERT_TRUE(app.waitUntilGone(QStringLiteral("quizScreen")));
    }
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}
