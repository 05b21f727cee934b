// Journeys through the classic quiz in the real app: the first run's intro
// quiz, and a whole standard quiz of ten, played by mouse.
#include "support/app_harness.h"

#include "providers/quiz_provider.h"
#include "composition/app_services.h"
#include "services/progress/score_service.h"
#include "services/progress/stats_service.h"
#include "services/storage/preferences_store.h"
#include "support/fixed_day_clock.h"
#include "support/quick_items.h"
#include "support/quiz_clicks.h"
#include "support/task_wait.h"
#include "support/test_util.h"

#include <QQuickItem>

#include <gtest/gtest.h>

namespace {

#define EXPECT_NO_QML_WARNINGS(harness) \
    EXPECT_TRUE((harness).warnings().isEmpty()) << (harness).warnings().join('\n').toStdString()

// Plays the quiz on screen to its end through the real views. Every answer
// opens the sheet, which is closed by its button; `onSheet` runs while it is up.
struct Player {
    AppHarness &app;
    QuizClicks clicks{&app.view(), [this](const QString &name) { return app.find(name); }};
    std::function<void(int index, const Question &question, bool right)> onQuestion;
    std::function<void(int index, const Question &question, bool right)> onSheet;

    // `right(i)`: whether to aim for a right answer at question i.
    void play(const std::function<bool(int)> &right)
    {
        const auto provider = app.services()->get<QuizProvider>();
        ASSERT_NE(app.waitFor(QStringLiteral("quizPlaying")), nullptr);
        const int total = provider->state()->totalQuestions();
        for (int i = 0; i < total; ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(spinUntil([&] { return provider->state() && provider->state()->currentIndex() == i; }));
            const QuestionPtr question = provider->state()->currentQuestion();
            SCOPED_TRACE(question->typeName().toStdString() + " " + std::to_string(question->id));
            ASSERT_EQ(textOf(app.waitFor(QStringLiteral("quizPosition"))),
                      QStringLiteral("%1 / %2").arg(i + 1).arg(total));
            if (onQuestion)
                onQuestion(i, *question, right(i));
            ASSERT_TRUE(clicks.answer(*question, right(i)));
            ASSERT_TRUE(spinUntil([&] { return provider->state()->answered(); }));
            ASSERT_NE(app.waitFor(QStringLiteral("result-next-button")), nullptr);
            if (onSheet)
                onSheet(i, *question, provider->state()->isCorrect());
            ASSERT_TRUE(app.click(QStringLiteral("result-next-button")));
        }
    }
};

} // namespace

TEST(QuizJourney, AFirstRunGoesFromTheWelcomeThroughTheIntroQuizToTheMainScaffold)
{
    AppHarness app;
    ASSERT_TRUE(app.start()) << app.warnings().join('\n').toStdString();
    ASSERT_TRUE(app.click(QStringLiteral("welcome_start")));
    ASSERT_NE(app.waitFor(QStringLiteral("quizScreen")), nullptr);
    EXPECT_TRUE(app.services()->get<QuizProvider>()->state()->isFirstQuiz());

    Player player{app};
    player.onSheet = [&](int index, const Question &, bool) {
        EXPECT_EQ(textOf(app.find(QStringLiteral("result-next-button"))),
                  index == 4 ? QStringLiteral("Go to Home") : QStringLiteral("Next  →"));
    };
    player.play([](int) { return true; });

    ASSERT_NE(app.waitFor(QStringLiteral("mainScaffold")), nullptr);
    EXPECT_TRUE(app.waitUntilGone(QStringLiteral("quizScreen")));
    EXPECT_EQ(app.find(QStringLiteral("welcomeScreen")), nullptr);
    const auto preferences = app.services()->get<PreferencesStore>();
    EXPECT_EQ(preferences->getBool(QStringLiteral("onboarding_complete")), true);
    EXPECT_EQ(app.services()->get<QuizProvider>()->state(), nullptr);
    const QList<ScoreRecord> scores = waitForTask(app.services()->get<ScoreService>()->getScores());
    ASSERT_EQ(scores.size(), 1);
    EXPECT_EQ(scores.first().total, 5);
    EXPECT_NO_QML_WARNINGS(app);
}

// Leaving the intro quiz before its end returns to the welcome screen, with
// onboarding still open.
TEST(QuizJourney, LeavingTheIntroQuizReturnsToTheWelcome)
{
    AppHarness app;
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.click(QStringLiteral("welcome_start")));
    ASSERT_TRUE(app.click(QStringLiteral("leaveQuiz")));
    ASSERT_NE(app.waitFor(QStringLiteral("welcomeScreen")), nullptr);
    EXPECT_TRUE(app.waitUntilGone(QStringLiteral("quizScreen")));
    EXPECT_FALSE(app.services()->get<PreferencesStore>()->getBool(QStringLiteral("onboarding_complete")).value_or(false));
    EXPECT_TRUE(waitForTask(app.services()->get<ScoreService>()->getScores()).isEmpty());
    EXPECT_NO_QML_WARNINGS(app);
}

// A whole quiz of ten from the Play tab: each kind answered through its own
// view, the sheet after every answer (once closed by the back key and opened
// again by a tap), and the round on disk afterwards.
TEST(QuizJourney, AStandardQuizOfTenIsPlayedToTheEndAndSaved)
{
    const auto clock = std::make_shared<FixedDayClock>();
    AppHarness app;
    app.configure([clock](AppServices::RootOptions &options) { options.clock = clock; });
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.click(QStringLiteral("welcome_skip")));
    ASSERT_NE(app.waitFor(QStringLiteral("mainScaffold")), nullptr);
    ASSERT_TRUE(app.click(QStringLiteral("home_category_all")));
    ASSERT_TRUE(app.click(QStringLiteral("home_length_10")));
    ASSERT_NE(app.waitFor(QStringLiteral("quizScreen")), nullptr);
    EXPECT_EQ(app.services()->get<QuizProvider>()->state()->totalQuestions(), 10);

    QStringList kindsPlayed;
    bool reopened = false;
    Player player{app};
    player.onQuestion = [&](int, const Question &question, bool) { kindsPlayed.append(question.typeName()); };
    player.onSheet = [&](int, const Question &, bool) {
        if (!reopened) {
            // The back key closes the sheet; a tap anywhere opens it again.
            reopened = true;
            app.pressKey(Qt::Key_Escape);
            ASSERT_TRUE(app.waitUntilGone(QStringLiteral("result-next-button")));
            ASSERT_TRUE(app.click(QStringLiteral("tapToContinue")));
            ASSERT_NE(app.waitFor(QStringLiteral("result-next-button")), nullptr);
        }
    };
    player.play([](int i) { return i % 3 != 1; });
    EXPECT_TRUE(reopened);

    // The round ends on its summary; "Back to Home" ends the quiz.
    ASSERT_NE(app.waitFor(QStringLiteral("summaryScreen")), nullptr);
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("quizScreen")));
    const int right = app.services()->get<QuizProvider>()->state()->score();
    EXPECT_EQ(app.waitFor(QStringLiteral("summaryPercent"))->property("text").toString(),
              QStringLiteral("%1% correct").arg(right * 10));
    app.screenshot(QStringLiteral("journey_summary"));
    ASSERT_TRUE(app.click(QStringLiteral("summary-continue")));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("summaryScreen")));
    ASSERT_NE(app.waitFor(QStringLiteral("mainScaffold")), nullptr);
    EXPECT_EQ(app.services()->get<QuizProvider>()->state(), nullptr);
    EXPECT_NO_QML_WARNINGS(app);
    // Ten known kinds were played, at least two of them interactive, as a
    // quiz of ten is dealt.
    const QStringList interactive{QStringLiteral("rank"), QStringLiteral("slider"), QStringLiteral("match"),
                                  QStringLiteral("two_truths_lie")};
    const QStringList known = interactive + QStringList{QStringLiteral("mcq"), QStringLiteral("binary")};
    ASSERT_EQ(kindsPlayed.size(), 10);
    qsizetype interactivePlayed = 0;
    for (const QString &kind : std::as_const(kindsPlayed)) {
        EXPECT_TRUE(known.contains(kind)) << kind.toStdString();
        interactivePlayed += interactive.contains(kind) ? 1 : 0;
    }
    EXPECT_GE(interactivePlayed, 2) << kindsPlayed.join(QLatin1Char(' ')).toStdString();

    // The round as a later start reads it from disk.
    const QString path = PreferencesStore::defaultPath();
    app.stop();
    const auto stored = PreferencesStore::openFile(path);
    const QList<ScoreRecord> scores = waitForTask(ScoreService(stored, clock).getScores());
    ASSERT_EQ(scores.size(), 1);
    EXPECT_EQ(scores.first().category, QStringLiteral("all"));
    EXPECT_EQ(scores.first().total, 10);
    const LifetimeStats lifetime = waitForTask(StatsService(stored, clock).getLifetimeStats());
    EXPECT_EQ(lifetime.totalQuizzes, 1);
    EXPECT_EQ(lifetime.totalAnswered, 10);
    EXPECT_EQ(lifetime.totalCorrect, scores.first().score);
}
