/*
 * Runs the survival mode's state object over a question pool held in memory and checks what ends a
 * run, what gets recorded and when the best moves. SurvivalRun hands the state its loader and
 * recorder as lambdas over its own fields, so a test sets the stored best through the constructor
 * and reads from recorded what the state reported. The constructor returns once the run has
 * started. After that an answer locks the state for a pause, which SurvivalRun::answer waits out
 * before it returns.
 */
#include "screens/quick/survival_state.h"

#include "message_channel.h"
#include "services/storage/asset_store.h"
#include "services/storage/preferences_store.h"
#include "support/question_fixtures.h"
#include "support/quick_run_probe.h"
#include "support/task_wait.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

namespace {

QList<QuestionPtr> bank(int n)
{
    QList<QuestionPtr> questions;
    for (int i = 1; i <= n; ++i)
        questions << makeQuestion(i, {{"type", "binary"}, {"options", {"True", "False"}}});
    return questions;
}

struct SurvivalRun {
    QList<QuestionPtr> questions;
    qint64 storedBest = 0;
    QList<qint64> recorded;
    FeedbackService feedback{PreferencesStore::inMemory(), std::make_shared<SeededRandom>(1), nullptr,
                             AssetStore::inMemory({}), std::make_shared<ChannelRegistry>()};
    // Declared after feedback so that it is destroyed first, since setDeps gives it a pointer to
    // that member.
    SurvivalState state;

    SurvivalRun(QList<QuestionPtr> pool, qint64 best) : questions(std::move(pool)), storedBest(best)
    {
        // The lambdas below capture this, so a SurvivalRun has to stay where it was constructed.
        PlayData data;
        data.loadQuestions = [this]() -> QCoro::Task<QList<QuestionPtr>> { QList<QuestionPtr> copy = questions; co_return copy; };
        data.getBestSurvivalRun = [this]() -> QCoro::Task<qint64> { co_return storedBest; };
        data.recordSurvivalRun = [this](qint64 run) -> QCoro::Task<bool> {
            recorded << run;
            // Only a strictly longer run counts: with 1 stored, a run of 2 is stored and returns
            // true, and a later run of 0 returns false.
            const bool better = run > 0 && run > storedBest;
            if (better)
                storedBest = run;
            co_return better;
        };
        data.clock = std::make_shared<FakeClock>();
        data.random = std::make_shared<SeededRandom>(3);
        state.setDeps({.play = std::move(data), .feedback = &feedback});
        waitForTask(QuickRunProbe::loadAndStart(state));
    }
    int rightOption() const { return int(state.questions().at(state.index())->correctIndex); }
    void answer(bool right)
    {
        // Binary questions have options 0 and 1, so 1 - rightOption() picks the other one.
        state.answer(state.index(), right ? rightOption() : 1 - rightOption());
        ASSERT_TRUE(spinUntil([&] { return !state.locked(); }));
    }
};

} // namespace

TEST(Survival, AFirstWrongAnswerEndsWithNothingStored)
{
    SurvivalRun run(bank(5), 0);
    run.answer(false);
    ASSERT_TRUE(spinUntil([&] { return run.recorded.size() == 1; }));
    EXPECT_TRUE(run.state.ended());
    EXPECT_EQ(run.state.run(), 0);
    EXPECT_EQ(run.recorded, QList<qint64>{0});
    EXPECT_FALSE(run.state.newBest());
    EXPECT_EQ(run.state.best(), 0);
}

TEST(Survival, ABetterRunBecomesTheBest)
{
    SurvivalRun run(bank(10), 1);
    EXPECT_EQ(run.state.best(), 1);
    run.answer(true);
    run.answer(true);
    EXPECT_EQ(run.state.run(), 2);
    run.answer(false);
    ASSERT_TRUE(spinUntil([&] { return run.state.newBest(); }));
    EXPECT_EQ(run.state.best(), 2);

    // Run again: same pool, the best stays; a shorter run is no new best.
    run.state.restart();
    EXPECT_FALSE(run.state.ended());
    EXPECT_EQ(run.state.run(), 0);
    EXPECT_EQ(run.state.best(), 2);
    EXPECT_EQ(run.state.questions().size(), 10);
    run.answer(false);
    ASSERT_TRUE(spinUntil([&] { return run.recorded.size() == 2; }));
    EXPECT_FALSE(run.state.newBest());
    EXPECT_EQ(run.state.best(), 2);
}

TEST(Survival, ClearingThePoolEndsTheRun)
{
    SurvivalRun run(bank(3), 0);
    for (int i = 0; i < 3; ++i)
        run.answer(true);
    ASSERT_TRUE(spinUntil([&] { return run.state.ended(); }));
    EXPECT_TRUE(run.state.clearedPool());
    EXPECT_EQ(run.state.run(), 3);
}

// The pause of an answer given before "Run again" never ends the new run.
TEST(Survival, AnOlderRunsPauseLeavesANewRunAlone)
{
    SurvivalRun run(bank(5), 0);
    run.answer(true);
    // Calls the state directly, because run.answer would wait until the pause is over and this
    // test restarts during it.
    run.state.answer(run.state.index(), 1 - run.rightOption());
    ASSERT_TRUE(run.state.locked());
    run.state.restart();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(run.state.ended());
    EXPECT_EQ(run.state.index(), 0);
    EXPECT_TRUE(run.recorded.isEmpty());
}

TEST(Survival, AnEmptyPoolSaysSo)
{
    // The pool has one question here, made without the binary type that bank() sets, so empty()
    // can be true for a list that is not empty.
    SurvivalRun run({makeQuestion(1)}, 0);
    EXPECT_TRUE(run.state.empty());
}
