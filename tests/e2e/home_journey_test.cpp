// Journeys from the home screen in the real app, on the small layout and on
// the dashboard: a category quiz through the length picker, a quickfire run
// and a survival run, each finished and back home; and a refresh.
#include "support/app_harness.h"

#include "providers/quiz_provider.h"
#include "composition/app_services.h"
#include "support/quiz_clicks.h"
#include "support/test_util.h"
#include "utils/clock.h"

#include <QQuickItem>

#include <gtest/gtest.h>

namespace {

QString textOf(QQuickItem *item)
{
    return item ? item->property("text").toString() : QString();
}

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
