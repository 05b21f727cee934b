/*
 * Exercises the quickfire run without its page: which questions qualify, the countdown, answers
 * with their pause, and the ways a run ends or stays empty. A fake clock stands still until a test
 * advances it, and the probe's `tick` then makes the state look at the new time, so both steps are
 * needed to end a run by time. Answers lock the state for a pause, which tests wait out by
 * spinning the event loop. The helper functions of `QuickRun` are also checked directly with fixed
 * values.
 */
#include "screens/quick/quickfire_state.h"

#include "message_channel.h"
#include "services/storage/asset_store.h"
#include "services/storage/preferences_store.h"
#include "support/question_fixtures.h"
#include "support/quick_run_probe.h"
#include "support/task_wait.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// `n` binary questions (right answer: option 0), a three-option mcq and a
// two-option mcq (right answer: option 1).
QList<QuestionPtr> bank(int n)
{
    // Of the `n` + 2 questions, `n` + 1 have two options and can be played: `bank(12)` gives 13.
    // Ids 1000 and 1001 stay clear of the numbered ones while `n` is below 1000.
    QList<QuestionPtr> questions;
    for (int i = 1; i <= n; ++i)
        questions << makeQuestion(i, {{"type", "binary"}, {"options", {"True", "False"}}});
    questions << makeQuestion(1000);
    questions << makeQuestion(1001, {{"options", {"Yes", "No"}}, {"correct_index", 1}});
    return questions;
}

// A run that is loaded and started by the time the constructor returns. The loader captures
// `this`, so the object must not be copied or moved. `feedback` is declared before `state`, so it
// outlives the state that points to it.
struct QuickfireRun {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    FeedbackService feedback{PreferencesStore::inMemory(), std::make_shared<SeededRandom>(1), nullptr,
                             AssetStore::inMemory({}), std::make_shared<ChannelRegistry>()};
    QuickfireState state;
    QList<QuestionPtr> questions;

    explicit QuickfireRun(QList<QuestionPtr> pool) : questions(std::move(pool))
    {
        PlayData data;
        // Reads `questions` on each load, so "Play again" gets the same pool again.
        data.loadQuestions = [this]() -> QCoro::Task<QList<QuestionPtr>> { QList<QuestionPtr> copy = questions; co_return copy; };
        data.clock = clock;
        data.random = std::make_shared<SeededRandom>(7);
        // The dependencies must be set before the load, which takes the questions, clock and
        // random source from them.
        state.setDeps({.play = std::move(data), .feedback = &feedback});
        waitForTask(QuickRunProbe::loadAndStart(state));
    }
    // Needs a question on screen, since `at` requires an index in range; call it before the last
    // answer ends the run.
    int rightOption() const { return int(state.questions().at(state.index())->correctIndex); }
    // Answers the current question and waits out its pause.
    void answer(bool right)
    {
        const int index = state.index();
        // `1 - rightOption()` is the wrong option only because played questions have two: 0
        // becomes 1 and 1 becomes 0.
        state.answer(index, right ? rightOption() : 1 - rightOption());
        // The last answer ends the run, so `finished()` also ends the wait. A failed assertion
        // here leaves this helper only, not the calling test.
        ASSERT_TRUE(spinUntil([&] { return !state.locked() || state.finished(); }));
    }
};

} // namespace

// The warning follows the rounded figure: 4950 ms is under five seconds but shows "5.0" and stays
// calm, while 4900 ms shows "4.9" and warns.
TEST(Quickfire, CountdownShowsOneDecimalAndTurnsRedBelowFive)
{
    struct Case {
        std::chrono::milliseconds left;
        const char *text;
        bool warning;
    };
    for (const Case &c : {Case{30000ms, "30.0", false}, Case{5000ms, "5.0", false}, Case{4950ms, "5.0", false},
                          Case{4900ms, "4.9", true}, Case{0ms, "0.0", true}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QuickRun::countdownText(c.left), QLatin1String(c.text));
        EXPECT_EQ(QuickRun::countdownWarning(c.left), c.warning);
    }
}

// 7 of 9 is 77.8%, shown as "78%", and no answers at all give "0%" without a division. The option
// at index 0 is positive even when it reads "Never"; at index 1 the text decides, whatever its
// case.
TEST(Quickfire, AccuracyAndPositiveOptions)
{
    EXPECT_EQ(QuickRun::accuracyText(7, 9), QStringLiteral("78%"));
    EXPECT_EQ(QuickRun::accuracyText(0, 0), QStringLiteral("0%"));
    EXPECT_EQ(QuickRun::accuracyText(1, 2), QStringLiteral("50%"));
    EXPECT_TRUE(QuickRun::isPositiveOption(0, QStringLiteral("Never")));
    EXPECT_TRUE(QuickRun::isPositiveOption(1, QStringLiteral("TRUE")));
    EXPECT_TRUE(QuickRun::isPositiveOption(1, QStringLiteral("yes")));
    EXPECT_FALSE(QuickRun::isPositiveOption(1, QStringLiteral("No")));
}

// 12 binary questions and one two-option mcq qualify; the three-option mcq not.
TEST(Quickfire, AnsweringEveryQuestionEndsTheRun)
{
    QuickfireRun run(bank(12));
    ASSERT_EQ(run.state.questions().size(), 13);
    for (const QuestionPtr &q : run.state.questions())
        EXPECT_NE(q->id, 1000);
    EXPECT_TRUE(run.state.timerActive());
    // Only the fourth answer is wrong, so the score is 12 of 13, or 92.3%, shown as "92%".
    for (int i = 0; i < 13; ++i)
        run.answer(i != 3);
    EXPECT_TRUE(run.state.finished());
    EXPECT_FALSE(run.state.timerActive());
    EXPECT_EQ(run.state.score(), 12);
    EXPECT_EQ(run.state.answered(), 13);
    EXPECT_EQ(run.state.accuracyText(), QStringLiteral("92%"));
}

// The pool holds 41 playable questions but a run takes 30. At 29.9 seconds it is still open with
// "0.1" left, and it ends at exactly 30 seconds.
TEST(Quickfire, TheRunEndsAfterThirtySecondsOnTheClock)
{
    QuickfireRun run(bank(40));
    EXPECT_EQ(run.state.questions().size(), 30);
    run.clock->advance(29900ms);
    QuickRunProbe::tick(run.state);
    EXPECT_EQ(run.state.countdownText(), QStringLiteral("0.1"));
    EXPECT_FALSE(run.state.finished());
    // An answer just before the end counts even though its pause is cut short.
    run.state.answer(0, run.rightOption());
    // No event loop runs between the answer and this tick, so the run ends while the answer's
    // pause is still open.
    run.clock->advance(100ms);
    QuickRunProbe::tick(run.state);
    EXPECT_TRUE(run.state.finished());
    EXPECT_EQ(run.state.score(), 1);
    EXPECT_EQ(run.state.answered(), 1);
    EXPECT_EQ(run.state.countdownText(), QStringLiteral("0.0"));
}

// While the first answer's pause lasts, neither a repeat for question 0 nor an early answer for
// question 1 may count. The run then moves on by one question only.
TEST(Quickfire, ASecondTapWithinThePauseCountsNothing)
{
    QuickfireRun run(bank(5));
    const int right = run.rightOption();
    run.state.answer(0, right);
    run.state.answer(0, right);
    run.state.answer(1, right);
    EXPECT_EQ(run.state.answered(), 1);
    ASSERT_TRUE(spinUntil([&] { return run.state.index() == 1; }));
    EXPECT_EQ(run.state.score(), 1);
}

// A pause of a finished run never moves a newer one ("Play again" quickly).
TEST(Quickfire, AnOlderRunsPauseLeavesANewRunAlone)
{
    QuickfireRun run(bank(12));
    // The clock is already past the end, but the tick comes after the answer, so the run finishes
    // with that answer's pause still pending.
    run.clock->advance(30000ms);
    run.state.answer(0, run.rightOption());
    QuickRunProbe::tick(run.state);
    ASSERT_TRUE(run.state.finished());
    run.state.playAgain();
    ASSERT_TRUE(spinUntil([&] { return !run.state.loading(); }));
    // Read once the new run has loaded, so a later change would mean the old pause had touched it.
    const int newRun = run.state.runNumber();
    // Let the old pause resume.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(run.state.runNumber(), newRun);
    // Had the old pause moved this run on, the index would be 1.
    EXPECT_EQ(run.state.index(), 0);
    EXPECT_FALSE(run.state.locked());
    EXPECT_FALSE(run.state.finished());
    EXPECT_EQ(run.state.score(), 0);
    // The new run counts from the clock's present 30 seconds, not from zero; otherwise no time
    // would be left.
    EXPECT_EQ(run.state.countdownText(), QStringLiteral("30.0"));
    // The new run takes answers at once.
    ASSERT_EQ(run.state.questions().size(), 13);
    run.state.answer(0, run.rightOption());
    EXPECT_EQ(run.state.answered(), 1);
}

TEST(Quickfire, AFailingBankGivesAnEmptyRun)
{
    QuickfireState state;
    PlayData data;
    data.loadQuestions = []() -> QCoro::Task<QList<QuestionPtr>> {
        // The `co_return` after it is never reached but makes the lambda a coroutine, so the
        // exception is held in the task instead of leaving the call itself.
        throw std::runtime_error("bank unreadable");
        co_return {};
    };
    // The clock and random source are given so that the failed load is the cause of the empty run,
    // not their absence.
    data.clock = std::make_shared<FakeClock>();
    data.random = std::make_shared<SeededRandom>(7);
    state.setDeps({.play = std::move(data)});
    waitForTask(QuickRunProbe::loadAndStart(state));
    EXPECT_FALSE(state.loading());
    EXPECT_FALSE(state.hasQuestion());
}

// The clock and the random source come with the play data; a run without
// them has no questions rather than a clock of its own.
TEST(Quickfire, NoRunWithoutTheClockAndRandomSource)
{
    QuickfireState state;
    PlayData data;
    data.loadQuestions = []() -> QCoro::Task<QList<QuestionPtr>> { co_return QList<QuestionPtr>{makeQuestion(1)}; };
    state.setDeps({.play = std::move(data)});
    waitForTask(QuickRunProbe::loadAndStart(state));
    // The load still comes to an end, and no timer is left running for a run that never began.
    EXPECT_FALSE(state.loading());
    EXPECT_FALSE(state.hasQuestion());
    EXPECT_FALSE(state.timerActive());
}

// The options row: the first option and any "true" or "yes" look positive.
TEST(Quickfire, OptionsOfTheQuestionOnScreen)
{
    // A pool of one question, so a single answer reaches the end of the run.
    QuickfireRun run({makeQuestion(1, {{"type", "binary"}, {"options", {"No", "Yes"}}})});
    ASSERT_EQ(run.state.options().size(), 2);
    EXPECT_EQ(run.state.options()[0].text, QStringLiteral("No"));
    // "No" is positive through its position, "Yes" below through its text.
    EXPECT_TRUE(run.state.options()[0].positive);
    EXPECT_TRUE(run.state.options()[1].positive);
    run.answer(true);
    EXPECT_TRUE(run.state.options().isEmpty()) << "no question after the last";
}
