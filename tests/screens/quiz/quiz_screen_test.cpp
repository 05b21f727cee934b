// The quiz page offscreen over the composed services, with a first quiz of
// chosen questions: each kind answered by mouse through its own view, the
// sheet after each answer, the feedback row's retry line offline, and the
// pictures of every kind and of the sheet right and wrong, in "current"
// light and "earth" dark.
#include "providers/quiz_provider.h"
#include "support/screen_host.h"

#include <QQuickItem>

#include <gtest/gtest.h>

namespace {

// A page stack over composed services whose first quiz is `ids`.
struct QuizHost : ScreenHost {
    explicit QuizHost(QList<qint64> ids)
        : ScreenHost(QSize(1280, 720), [&ids](AppServices::RootOptions &options) { options.firstQuizIds = std::move(ids); })
    {
    }
    // Waits for the push to end: a stack in a transition takes no input.
    bool openQuiz() { return openPage(QStringLiteral("screens/quiz/QuizScreen.qml"), QStringLiteral("quizScreen")); }
    std::shared_ptr<QuizProvider> provider() { return harness.services().get<QuizProvider>(); }
};

} // namespace

TEST(QuizScreen, EveryKindIsPlayedByMouseAndPictured)
{
    // mcq, binary, rank, slider, two truths; then match.
    const QList<QList<qint64>> quizzes = {{9, 11, 21, 2, 12}, {82, 9, 11, 21, 2}};
    QSet<QString> pictured;
    bool rightShown = false;
    bool wrongShown = false;
    for (const QList<qint64> &ids : quizzes) {
        QuizHost host(ids);
        ASSERT_TRUE(host.loadPages()) << host.harness.warnings().join('\n').toStdString();
        waitForTask(host.provider()->startFirstQuiz());
        ASSERT_TRUE(host.openQuiz());
        ASSERT_NE(host.clicks.waitFor(QStringLiteral("quizPlaying")), nullptr);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(spinUntil([&] { return host.provider()->state() && host.provider()->state()->currentIndex() == i; }));
            const QuestionPtr question = host.provider()->state()->currentQuestion();
            EXPECT_EQ(question->id, ids[i]);
            EXPECT_EQ(host.text(QStringLiteral("quizPosition")), QStringLiteral("%1 / 5").arg(i + 1));
            const QString kind = question->typeName();
            if (!pictured.contains(kind)) {
                pictured.insert(kind);
                ASSERT_NE(host.clicks.waitFor(QStringLiteral("questionText")), nullptr);
                // The option tiles have entered.
                spinUntil([&] {
                    QQuickItem *option = host.find(QStringLiteral("option_0"));
                    return !option || option->opacity() > 0.99;
                });
                host.pictures(QStringLiteral("quiz_%1").arg(kind));
            }
            // The second question (a two-option one) is answered wrong.
            const bool right = i != 1;
            ASSERT_TRUE(host.clicks.answer(*question, right));
            ASSERT_NE(host.clicks.waitFor(QStringLiteral("result-next-button")), nullptr);
            EXPECT_EQ(host.text(QStringLiteral("result-next-button")),
                      i == 4 ? QStringLiteral("Go to Home") : QStringLiteral("Next  →"));
            const bool correct = host.provider()->state()->isCorrect();
            if (correct && !rightShown) {
                rightShown = true;
                // Offline the vote is not confirmed: the thumbs stay with the retry line.
                ASSERT_TRUE(host.clicks.click(QStringLiteral("thumbUp")));
                ASSERT_TRUE(spinUntil([&] {
                    return host.text(QStringLiteral("feedbackStatus"))
                           == QStringLiteral("Couldn’t confirm feedback. Tap a thumb to retry.");
                }, 15000));
                host.pictures(QStringLiteral("result_sheet_right"));
            } else if (!correct && !wrongShown) {
                wrongShown = true;
                host.pictures(QStringLiteral("result_sheet_wrong"));
            }
            ASSERT_TRUE(host.clicks.click(QStringLiteral("result-next-button")));
        }
        // The first quiz ends on the first page with onboarding complete.
        ASSERT_TRUE(spinUntil([&] { return host.find(QStringLiteral("quizScreen")) == nullptr; }));
        EXPECT_NE(host.find(QStringLiteral("firstPage")), nullptr);
        EXPECT_TRUE(host.onboarding->completed());
        EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.harness.warnings().join('\n').toStdString();
    }
    EXPECT_EQ(pictured.size(), 6);
    EXPECT_TRUE(rightShown && wrongShown);
}

// A quiz with nothing in it offers the way back, never a bare spinner.
TEST(QuizScreen, AnEmptyQuizOffersGoBack)
{
    QuizHost host({});
    ASSERT_TRUE(host.loadPages());
    waitForTask(host.provider()->startQuiz(QStringLiteral("no_such_category"), 10));
    ASSERT_TRUE(host.openQuiz());
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("quizGoBack")), nullptr);
    EXPECT_EQ(host.text(QStringLiteral("quizErrorText")), QStringLiteral("No questions available right now."));
    EXPECT_EQ(host.find(QStringLiteral("quizSpinner")), nullptr);
    host.pictures(QStringLiteral("quiz_empty"));
    ASSERT_TRUE(host.clicks.click(QStringLiteral("quizGoBack")));
    ASSERT_TRUE(spinUntil([&] { return host.find(QStringLiteral("quizScreen")) == nullptr; }));
    EXPECT_TRUE(spinUntil([&] { return host.provider()->state() == nullptr; }));
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.harness.warnings().join('\n').toStdString();
}
