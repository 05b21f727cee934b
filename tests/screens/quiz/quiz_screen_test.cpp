// The quiz page offscreen over the composed services, with a first quiz of
// chosen questions: each kind answered by mouse through its own view, the
// sheet after each answer, no feedback thumbs offline, and the
// pictures of every kind and of the sheet right and wrong, in "current"
// light and "earth" dark.
#include "providers/quiz_provider.h"
#include "widgets/question/question_feedback_row_state.h"
#include "support/focus_walk.h"
#include "support/screen_host.h"
#include "utils/unit_spacing.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QHash>
#include <QQuickItem>
#include <QSet>

#include <functional>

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
                // No game server here: the sheet asks for no vote it could not send.
                auto *feedback = host.harness.view().contentItem()->findChild<QuestionFeedbackRowState *>(
                    QStringLiteral("feedbackRowState"));
                ASSERT_NE(feedback, nullptr);
                ASSERT_TRUE(spinUntil([&] { return feedback->voted() == QuestionFeedbackRowState::Voted::no; }));
                EXPECT_EQ(feedback->shown(), QuestionFeedbackRowState::Nothing);
                EXPECT_EQ(host.find(QStringLiteral("thumbUp")), nullptr);
                EXPECT_EQ(host.find(QStringLiteral("feedbackStatus")), nullptr);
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

// The verdict badge plays over the answered question until the sheet opens;
// closed again, the sheet leaves the question's own result readable (the
// pairs matched, the places right, the slider's readout): the badge has
// faded. Each kind's answered state is pictured with the sheet closed.
TEST(QuizScreen, TheResultLineReadsOnceTheSheetIsClosed)
{
    // mcq, binary, rank, slider, two truths; then match.
    const QList<QList<qint64>> quizzes = {{9, 11, 21, 2, 12}, {82, 9, 11, 21, 2}};
    // What each kind shows of its result under the badge.
    const QHash<QString, QString> resultLines = {
        {QStringLiteral("rank"), QStringLiteral("callout")},
        {QStringLiteral("match"), QStringLiteral("callout")},
        {QStringLiteral("slider"), QStringLiteral("verdictText")},
        {QStringLiteral("binary"), QStringLiteral("resultCard")},
    };
    QSet<QString> pictured;
    for (const QList<qint64> &ids : quizzes) {
        QuizHost host(ids);
        ASSERT_TRUE(host.loadPages()) << host.harness.warnings().join('\n').toStdString();
        waitForTask(host.provider()->startFirstQuiz());
        ASSERT_TRUE(host.openQuiz());
        QQuickWindow *window = &host.harness.view();
        window->requestActivate();
        ASSERT_NE(host.clicks.waitFor(QStringLiteral("quizPlaying")), nullptr);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(spinUntil([&] { return host.provider()->state() && host.provider()->state()->currentIndex() == i; }));
            const QuestionPtr question = host.provider()->state()->currentQuestion();
            const QString kind = question->typeName();
            ASSERT_TRUE(host.clicks.answer(*question, i % 2 == 0));
            QQuickItem *badge = host.harness.root()->findChild<QQuickItem *>(QStringLiteral("answerBadge"));
            ASSERT_NE(badge, nullptr);
            ASSERT_NE(host.clicks.waitFor(QStringLiteral("result-next-button")), nullptr);
            if (!pictured.contains(kind)) {
                pictured.insert(kind);
                FocusWalk::key(window, Qt::Key_Escape);
                ASSERT_TRUE(spinUntil([&] { return host.find(QStringLiteral("resultSheetPanel")) == nullptr; }));
                ASSERT_NE(host.clicks.waitFor(QStringLiteral("tapToContinue")), nullptr);
                ASSERT_TRUE(spinUntil([&] { return !badge->isVisible() && badge->opacity() == 0; }))
                    << kind.toStdString() << ": the badge still covers the question";
                EXPECT_EQ(host.find(QStringLiteral("answerFeedback")), nullptr);
                if (resultLines.contains(kind)) {
                    EXPECT_NE(host.find(resultLines.value(kind)), nullptr) << kind.toStdString();
                }
                host.pictures(QStringLiteral("quiz_%1_answered_sheet_closed").arg(kind));
                ASSERT_TRUE(host.clicks.click(QStringLiteral("tapToContinue")));
                ASSERT_NE(host.clicks.waitFor(QStringLiteral("result-next-button")), nullptr);
            }
            ASSERT_TRUE(host.clicks.click(QStringLiteral("result-next-button")));
            // The next answer gets a badge of its own, in full view.
            if (i < 4) {
                ASSERT_TRUE(spinUntil([&] { return host.provider()->state()->currentIndex() == i + 1; }));
                EXPECT_TRUE(spinUntil([&] { return badge->opacity() == 1; }));
            }
        }
        EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.harness.warnings().join('\n').toStdString();
    }
    EXPECT_EQ(pictured.size(), 6);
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

namespace {

bool within(QQuickItem *item, const QQuickItem *ancestor)
{
    for (; item; item = item->parentItem()) {
        if (item == ancestor)
            return true;
    }
    return false;
}

QAccessibleInterface *accessible(QQuickItem *item)
{
    return item ? QAccessible::queryAccessibleInterface(item) : nullptr;
}

// The names a screen reader finds below `item` for a role.
QStringList namesBelow(QQuickItem *item, QAccessible::Role role)
{
    QStringList names;
    const std::function<void(QQuickItem *)> visit = [&](QQuickItem *at) {
        QAccessibleInterface *iface = accessible(at);
        if (iface && iface->role() == role && at->isVisible())
            names << iface->text(QAccessible::Name);
        for (QQuickItem *child : at->childItems())
            visit(child);
    };
    visit(item);
    return names;
}

} // namespace

// The quiz by keyboard and screen reader: the heading of each new question
// takes focus (so it is read), the progress bar tells its value, the verdict
// is an alert in a plain word, and the sheet is a dialog named by that word
// and its phrase, holding Tab inside; Escape leaves "Tap to continue", which
// takes focus and opens the sheet again by Space.
TEST(QuizScreen, KeyboardThroughAnswersAndTheSheet)
{
    // mcq, binary, rank, slider, two truths.
    QuizHost host({9, 11, 21, 2, 12});
    ASSERT_TRUE(host.loadPages());
    waitForTask(host.provider()->startFirstQuiz());
    ASSERT_TRUE(host.openQuiz());
    QQuickWindow *window = &host.harness.view();
    window->requestActivate();
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("quizPlaying")), nullptr);
    ASSERT_TRUE(spinUntil([&] { return FocusWalk::focusedName(window) == QStringLiteral("questionText"); }));

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QuestionPtr question = host.provider()->state()->currentQuestion();
        QAccessibleInterface *progress = accessible(host.find(QStringLiteral("quizProgress")));
        ASSERT_TRUE(progress && progress->valueInterface());
        EXPECT_EQ(progress->role(), QAccessible::ProgressBar);
        EXPECT_EQ(progress->valueInterface()->currentValue().toInt(), i + 1);
        EXPECT_EQ(progress->valueInterface()->maximumValue().toInt(), 5);

        // The first right, the second (a two-option card) wrong.
        const bool right = i == 0;
        const int index = right ? int(question->correctIndex) : int(question->correctIndex == 0 ? 1 : 0);
        ASSERT_TRUE(FocusWalk::tabTo(window, QStringLiteral("option_%1").arg(index)));
        FocusWalk::key(window, right ? Qt::Key_Space : Qt::Key_Return);
        ASSERT_TRUE(spinUntil([&] { return host.provider()->state()->answered(); }));
        const QString word = right ? QStringLiteral("Correct") : QStringLiteral("Wrong");
        QAccessibleInterface *alert = accessible(host.find(QStringLiteral("answerFeedback")));
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->role(), QAccessible::AlertMessage);
        EXPECT_EQ(alert->text(QAccessible::Name), word);

        // The sheet: a dialog named by the verdict and the phrase, with the
        // icon named too; focus on its first control.
        QQuickItem *panel = host.clicks.waitFor(QStringLiteral("resultSheetPanel"));
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(host.clicks.waitFor(QStringLiteral("result-next-button")), nullptr);
        QAccessibleInterface *dialog = accessible(panel);
        EXPECT_EQ(dialog->role(), QAccessible::Dialog);
        const QString phrase = host.text(QStringLiteral("resultHeadline"));
        EXPECT_EQ(dialog->text(QAccessible::Name), word + QStringLiteral(". ") + phrase);
        EXPECT_EQ(namesBelow(host.find(QStringLiteral("resultVerdict")), QAccessible::Heading),
                  QStringList{word + QStringLiteral(". ") + phrase});
        EXPECT_TRUE(namesBelow(host.find(QStringLiteral("resultVerdict")), QAccessible::Graphic).contains(word));
        ASSERT_TRUE(spinUntil([&] { return FocusWalk::focusedName(window) == QStringLiteral("resultCopy"); }))
            << FocusWalk::focusedName(window).toStdString();
        // Tab goes round inside the sheet and the app bar's way out, both ways.
        QQuickItem *leave = host.find(QStringLiteral("leaveQuiz"));
        for (Qt::Key k : {Qt::Key_Tab, Qt::Key_Backtab}) {
            for (int step = 0; step < 12; ++step) {
                FocusWalk::key(window, k);
                EXPECT_TRUE(within(window->activeFocusItem(), panel) || window->activeFocusItem() == leave)
                    << FocusWalk::focusedName(window).toStdString();
            }
        }

        if (i == 0) {
            // Escape closes it; focus goes to "Tap to continue", which Space presses.
            FocusWalk::key(window, Qt::Key_Escape);
            ASSERT_TRUE(spinUntil([&] { return host.find(QStringLiteral("resultSheetPanel")) == nullptr; }));
            ASSERT_TRUE(spinUntil([&] { return FocusWalk::focusedName(window) == QStringLiteral("tapToContinue"); }));
            QAccessibleInterface *tap = accessible(host.find(QStringLiteral("tapToContinue")));
            EXPECT_EQ(tap->text(QAccessible::Name), QStringLiteral("Tap to continue"));
            EXPECT_EQ(tap->role(), QAccessible::Button);
            EXPECT_TRUE(FocusWalk::drawsRing(window, host.find(QStringLiteral("tapToContinue"))));
            FocusWalk::key(window, Qt::Key_Space);
            ASSERT_NE(host.clicks.waitFor(QStringLiteral("result-next-button")), nullptr);
        }
        ASSERT_TRUE(FocusWalk::tabTo(window, QStringLiteral("result-next-button")));
        FocusWalk::key(window, Qt::Key_Return);
        ASSERT_TRUE(spinUntil([&] { return host.provider()->state()->currentIndex() == i + 1; }));
        // The new question's heading has focus.
        ASSERT_TRUE(spinUntil([&] {
            QQuickItem *focused = window->activeFocusItem();
            return focused && focused->objectName() == QStringLiteral("questionText")
                   && focused->property("text").toString()
                          == keepNumbersWithUnits(host.provider()->state()->currentQuestion()->question);
        })) << FocusWalk::focusedName(window).toStdString();
        QAccessibleInterface *heading = accessible(window->activeFocusItem());
        EXPECT_EQ(heading->role(), QAccessible::Heading);
    }
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.warnings().toStdString();
}

// "Leave quiz" while the explanation sheet is up closes the sheet, then the
// page, and the provider holds no quiz afterwards: by mouse and by keyboard.
TEST(QuizScreen, LeavingWithTheSheetOpen)
{
    for (bool byKeyboard : {false, true}) {
        SCOPED_TRACE(byKeyboard ? "keyboard" : "mouse");
        QuizHost host({9, 11, 18, 1, 3});
        ASSERT_TRUE(host.loadPages());
        waitForTask(host.provider()->startFirstQuiz());
        ASSERT_TRUE(host.openQuiz());
        QQuickWindow *window = &host.harness.view();
        window->requestActivate();
        ASSERT_TRUE(host.clicks.answer(*host.provider()->state()->currentQuestion(), false));
        ASSERT_NE(host.clicks.waitFor(QStringLiteral("result-next-button")), nullptr);
        if (byKeyboard) {
            ASSERT_TRUE(FocusWalk::tabTo(window, QStringLiteral("leaveQuiz")));
            FocusWalk::key(window, Qt::Key_Return);
        } else {
            ASSERT_TRUE(host.clicks.click(QStringLiteral("leaveQuiz")));
        }
        ASSERT_TRUE(spinUntil([&] { return host.find(QStringLiteral("quizScreen")) == nullptr; }));
        EXPECT_EQ(host.find(QStringLiteral("resultSheetPanel")), nullptr);
        EXPECT_NE(host.find(QStringLiteral("firstPage")), nullptr);
        EXPECT_TRUE(spinUntil([&] { return host.provider()->state() == nullptr; }));
        EXPECT_FALSE(host.onboarding->completed());
        EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.warnings().toStdString();
    }
}

// The combo badge counts the run the answer has just made, as the sheet's
// phrase does: none after one right answer, then 2 and 3; a miss ends it.
TEST(QuizScreen, ComboBadgeShowsTheRunJustMade)
{
    QuizHost host({9, 11, 18, 1, 3});
    ASSERT_TRUE(host.loadPages());
    waitForTask(host.provider()->startFirstQuiz());
    ASSERT_TRUE(host.openQuiz());
    const struct {
        bool right;
        const char *badge;
    } answers[] = {{true, nullptr}, {true, "2 in a row"}, {true, "3 in a row"}, {false, nullptr}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(spinUntil([&] { return host.provider()->state()->currentIndex() == i; }));
        ASSERT_TRUE(host.clicks.answer(*host.provider()->state()->currentQuestion(), answers[i].right));
        ASSERT_NE(host.find(QStringLiteral("answerFeedback")), nullptr);
        if (answers[i].badge)
            EXPECT_EQ(host.text(QStringLiteral("comboText")), QString::fromLatin1(answers[i].badge));
        else
            EXPECT_EQ(host.find(QStringLiteral("comboBadge")), nullptr);
        ASSERT_TRUE(host.clicks.click(QStringLiteral("result-next-button")));
    }
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.warnings().toStdString();
}

// The icon buttons of the page and the sheet press once per press action,
// and by Enter as by Space.
TEST(QuizScreen, IconButtonsPressOncePerAction)
{
    QmlHarness harness(QSize(200, 100));
    ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Tamsel\n"
                                   "Row { TamselIconButton { objectName: \"sheetIcon\"; iconName: \"share\"; tip: \"Share\";"
                                   " property int presses: 0; onClicked: presses++ }\n"
                                   "  ThumbButton { objectName: \"thumb\"; iconName: \"thumb_up\"; tip: \"Up\";"
                                   " property int presses: 0; onClicked: presses++ } }\n"))
        << harness.warnings().join('\n').toStdString();
    harness.view().requestActivate();
    for (const char *name : {"sheetIcon", "thumb"}) {
        SCOPED_TRACE(name);
        auto *button = harness.find<QQuickItem>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(button->property("presses").toInt(), 1);
        button->forceActiveFocus(Qt::TabFocusReason);
        for (Qt::Key k : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
            FocusWalk::key(&harness.view(), k);
        EXPECT_EQ(button->property("presses").toInt(), 4);
        EXPECT_TRUE(FocusWalk::drawsRing(&harness.view(), button));
    }
}
