// The quiz of the real app by keyboard alone: from the home screen a
// category by Tab and Enter, a length by Space, every question answered by
// keys (Tab, Space, Enter, arrows, Ctrl+Down on a rank row), the sheet left
// by Escape and opened again from "Tap to continue", the summary and home
// again; then a quick-fire run by keys. Pictured on the way.
#include "support/app_harness.h"
#include "support/fixed_day_clock.h"

#include "composition/app_services.h"
#include "providers/quiz_provider.h"
#include "screens/quick/quickfire_state.h"
#include "support/focus_walk.h"
#include "support/test_util.h"

#include <QQuickItem>
#include <QSet>

#include <iostream>

#include <gtest/gtest.h>

using FocusWalk::focusedName;
using FocusWalk::key;
using FocusWalk::tabTo;

namespace {

// Answers the question on screen by keys alone.
void answerByKeys(AppHarness &app, const Question &question)
{
    QQuickWindow *window = &app.view();
    switch (question.type) {
    case QuestionType::mcq:
    case QuestionType::binary:
        ASSERT_NE(app.waitFor(QStringLiteral("option_1")), nullptr);
        ASSERT_TRUE(tabTo(window, QStringLiteral("option_1")));
        key(window, Qt::Key_Space);
        return;
    case QuestionType::twoTruthsLie:
        ASSERT_NE(app.waitFor(QStringLiteral("statement_0")), nullptr);
        ASSERT_TRUE(tabTo(window, QStringLiteral("statement_0")));
        key(window, Qt::Key_Enter);
        return;
    case QuestionType::rank:
        ASSERT_TRUE(tabTo(window, QStringLiteral("rankRow_0")));
        key(window, Qt::Key_Down, Qt::ControlModifier);
        EXPECT_EQ(focusedName(window), QStringLiteral("rankRow_1"));
        app.screenshot(QStringLiteral("keyboard_quiz_rank_moved"));
        ASSERT_TRUE(tabTo(window, QStringLiteral("revealButton")));
        key(window, Qt::Key_Return);
        return;
    case QuestionType::slider:
        ASSERT_TRUE(tabTo(window, QStringLiteral("slider")));
        for (int i = 0; i < 3; ++i)
            key(window, Qt::Key_Right);
        app.screenshot(QStringLiteral("keyboard_quiz_slider"));
        ASSERT_TRUE(tabTo(window, QStringLiteral("lockInButton")));
        key(window, Qt::Key_Return);
        return;
    case QuestionType::match: {
        const QList<MatchPair> pairs = question.matchPairs.value_or(QList<MatchPair>());
        for (int left = 0; left < pairs.size(); ++left) {
            ASSERT_TRUE(tabTo(window, QStringLiteral("left_%1").arg(left)));
            key(window, Qt::Key_Space);
            // Each left text with its own partner, wherever it stands.
            int right = -1;
            for (int p = 0; p < pairs.size() && right < 0; ++p) {
                QQuickItem *chip = app.find(QStringLiteral("right_%1").arg(p));
                if (chip && chip->property("label").toString() == pairs[left].right)
                    right = p;
            }
            ASSERT_GE(right, 0);
            ASSERT_TRUE(tabTo(window, QStringLiteral("right_%1").arg(right)));
            key(window, Qt::Key_Return);
        }
        ASSERT_TRUE(tabTo(window, QStringLiteral("checkButton")));
        key(window, Qt::Key_Return);
        return;
    }
    }
    FAIL() << "unknown kind";
}

} // namespace

TEST(QuizKeyboardJourney, AQuizFromHomeToTheSummaryByKeys)
{
    // A known day; time held still for the picture of the quick-fire countdown.
    const auto clock = std::make_shared<FixedDayClock>();
    AppHarness app({}, QSize(1280, 720));
    app.configure([clock](AppServices::RootOptions &options) { options.clock = clock; });
    ASSERT_TRUE(app.start()) << app.warnings().join('\n').toStdString();
    app.view().requestActivate();
    QQuickWindow *window = &app.view();

    ASSERT_NE(app.waitFor(QStringLiteral("welcome_skip")), nullptr);
    ASSERT_TRUE(tabTo(window, QStringLiteral("welcome_skip")));
    key(window, Qt::Key_Return);
    ASSERT_NE(app.waitFor(QStringLiteral("home_category_all")), nullptr);
    ASSERT_TRUE(tabTo(window, QStringLiteral("home_category_all")));
    key(window, Qt::Key_Enter);
    ASSERT_TRUE(spinUntil([&] { return focusedName(window).startsWith(QStringLiteral("home_length_")); }));
    ASSERT_TRUE(tabTo(window, QStringLiteral("home_length_20")));
    key(window, Qt::Key_Space);
    ASSERT_NE(app.waitFor(QStringLiteral("quizPlaying")), nullptr);

    const auto provider = app.services()->get<QuizProvider>();
    ASSERT_TRUE(spinUntil([&] { return provider->state() != nullptr; }));
    const int total = provider->state()->totalQuestions();
    EXPECT_EQ(total, 20);
    QSet<QString> kinds;
    bool leftByEscape = false;
    for (int i = 0; i < total; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(spinUntil([&] { return provider->state() && provider->state()->currentIndex() == i; }));
        // The question's heading has focus, so a screen reader reads it first.
        ASSERT_TRUE(spinUntil([&] { return focusedName(window) == QStringLiteral("questionText"); }))
            << focusedName(window).toStdString();
        const QuestionPtr question = provider->state()->currentQuestion();
        SCOPED_TRACE(question->typeName().toStdString());
        const bool first = !kinds.contains(question->typeName());
        kinds.insert(question->typeName());
        answerByKeys(app, *question);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(spinUntil([&] { return provider->state()->answered(); }));
        ASSERT_NE(app.waitFor(QStringLiteral("result-next-button")), nullptr);
        ASSERT_TRUE(spinUntil([&] { return focusedName(window) == QStringLiteral("resultCopy"); }))
            << focusedName(window).toStdString();
        if (first)
            app.screenshot(QStringLiteral("keyboard_quiz_sheet_") + question->typeName());
        if (!leftByEscape) {
            // Escape leaves the sheet; "Tap to continue" has focus and Space opens it again.
            leftByEscape = true;
            key(window, Qt::Key_Escape);
            ASSERT_TRUE(app.waitUntilGone(QStringLiteral("result-next-button")));
            ASSERT_TRUE(spinUntil([&] { return focusedName(window) == QStringLiteral("tapToContinue"); }));
            // The answer badge stands over the middle of the question, where
            // a match or rank view's result line can lie: covered, not shown.
            // The question view tests read that line in every theme.
            const QStringList covered{QStringLiteral("callout")};
            app.screenshot(QStringLiteral("keyboard_quiz_tap_to_continue"), covered);
            app.setTheme(QStringLiteral("earth"), true);
            app.screenshot(QStringLiteral("keyboard_quiz_tap_to_continue_earth_dark"), covered);
            app.setTheme(QStringLiteral("current"), false);
            key(window, Qt::Key_Space);
            ASSERT_NE(app.waitFor(QStringLiteral("result-next-button")), nullptr);
        }
        ASSERT_TRUE(tabTo(window, QStringLiteral("result-next-button")));
        key(window, Qt::Key_Return);
    }
    std::cout << "kinds played: " << QStringList(kinds.begin(), kinds.end()).join(QLatin1Char(' ')).toStdString()
              << std::endl;
    EXPECT_GE(kinds.size(), 3);

    ASSERT_NE(app.waitFor(QStringLiteral("summaryScreen")), nullptr);
    ASSERT_TRUE(tabTo(window, QStringLiteral("summary-continue")));
    key(window, Qt::Key_Return);
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("summaryScreen")));
    ASSERT_NE(app.waitFor(QStringLiteral("mainScaffold")), nullptr);
    EXPECT_EQ(provider->state(), nullptr);

    // Quick-fire: three answers by keys, then out by its close button.
    ASSERT_TRUE(tabTo(window, QStringLiteral("home_quickfire")));
    key(window, Qt::Key_Return);
    ASSERT_NE(app.waitFor(QStringLiteral("quickfire_option_0")), nullptr);
    auto *run = app.find(QStringLiteral("quickfireScreen"))->findChild<QuickfireState *>();
    ASSERT_NE(run, nullptr);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(spinUntil([&] { return !run->locked(); }));
        ASSERT_TRUE(tabTo(window, QStringLiteral("quickfire_option_%1").arg(i % 2)));
        if (i == 0) {
            clock->hold();
            app.screenshot(QStringLiteral("keyboard_quickfire_option"));
            clock->release();
        }
        key(window, i % 2 ? Qt::Key_Return : Qt::Key_Space);
    }
    ASSERT_TRUE(spinUntil([&] { return run->answered() == 3 || run->finished(); }));
    ASSERT_TRUE(tabTo(window, QStringLiteral("quickfire_close")));
    key(window, Qt::Key_Return);
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("quickfireScreen")));
    ASSERT_NE(app.waitFor(QStringLiteral("home_quickfire")), nullptr);
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}
