#include "support/task_wait.h"
#include "utils/clock.h"
#include "utils/deadline.h"
#include "utils/joinable_operation.h"
#include "utils/serial_queue.h"

#include "support/test_util.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Work that ends when its gate opens: with a value, with an error, or noting
// that it ended. Free functions, so that what they use lives in their frames.
QCoro::Task<int> valueWhenReleased(Completion<void> release, int value)
{
    co_await release.wait();
    co_return value;
}

QCoro::Task<> failWhenReleased(Completion<void> release)
{
    co_await release.wait();
    throw std::runtime_error("boom");
}

QCoro::Task<int> markWhenReleased(Completion<void> release, std::shared_ptr<bool> ended)
{
    co_await release.wait();
    *ended = true;
    co_return 1;
}

QCoro::Task<int> loggedStep(std::vector<std::string> &log, std::string name, Completion<void> release, bool fail)
{
    log.push_back(name + " start");
    co_await release.wait();
    log.push_back(name + " end");
    if (fail)
        throw std::runtime_error(name);
    co_return int(name.size());
}

// Awaits `inner`; `frameFreed` turns true when this frame is destroyed.
QCoro::Task<> awaitNoting(QCoro::Task<> inner, std::shared_ptr<bool> frameFreed)
{
    struct Mark {
        std::shared_ptr<bool> freed;
        ~Mark() { *freed = true; }
    } mark{std::move(frameFreed)};
    co_await std::move(inner);
}

} // namespace

TEST(Completion, WaitersOfACompletionNobodyHoldsAnyMoreEndWithAnError)
{
    auto gate = std::make_unique<Completion<int>>();
    auto waiting = gate->wait();
    gate.reset();
    EXPECT_THROW(waitForTask(std::move(waiting)), BrokenCompletion);

    // A finished one keeps its value for waiters that come after.
    Completion<int> done;
    done.setValue(3);
    auto copy = done;
    EXPECT_EQ(waitForTask(copy.wait()), 3);
}

// Work abandoned after a time-out still ends, and frees its frames, once
// what it waited for is given up.
TEST(Deadline, TimedOutWorkEndsWhenWhatItAwaitedIsAbandoned)
{
    auto gate = std::make_unique<Completion<void>>();
    auto frameFreed = std::make_shared<bool>(false);
    EXPECT_THROW(waitForTask(withDeadline<void>(awaitNoting(gate->wait(), frameFreed), std::chrono::milliseconds(20))),
                 DeadlineExceeded);
    EXPECT_FALSE(*frameFreed);
    gate.reset();
    EXPECT_TRUE(spinUntil([&] { return *frameFreed; }));
}

TEST(JoinableOperation, LaterCallersShareTheRunningOperation)
{
    JoinableOperation<int> operation;
    int starts = 0;
    Completion<void> release;
    auto start = [&starts, &release] {
        ++starts;
        return valueWhenReleased(release, 42);
    };
    auto a = operation.run(start);
    auto b = operation.run(start);
    EXPECT_TRUE(operation.isRunning());
    release.setValue();
    EXPECT_EQ(waitForTask(std::move(a)), 42);
    EXPECT_EQ(waitForTask(std::move(b)), 42);
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(operation.isRunning());
    // After it ended, the next call starts afresh.
    EXPECT_EQ(waitForTask(operation.run(start)), 42);
    EXPECT_EQ(starts, 2);
}

TEST(JoinableOperation, EveryCallerGetsTheError)
{
    JoinableOperation<void> operation;
    int starts = 0;
    Completion<void> release;
    auto start = [&starts, &release] {
        ++starts;
        return failWhenReleased(release);
    };
    auto a = operation.run(start);
    auto b = operation.run(start);
    release.setValue();
    EXPECT_THROW(waitForTask(std::move(a)), std::runtime_error);
    EXPECT_THROW(waitForTask(std::move(b)), std::runtime_error);
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(operation.isRunning());
}

TEST(JoinableOperation, WorkOutlivesTheOperationObject)
{
    auto ended = std::make_shared<bool>(false);
    Completion<void> release;
    {
        JoinableOperation<int> operation;
        auto task = operation.run([release, ended] { return markWhenReleased(release, ended); });
    }
    release.setValue();
    EXPECT_TRUE(spinUntil([&] { return *ended; }));
}

TEST(JoinableOperation, AnOperationThatEndsAtOnceStillAnswersItsCaller)
{
    JoinableOperation<int> operation;
    EXPECT_EQ(waitForTask(operation.run([]() -> QCoro::Task<int> { co_return 7; })), 7);
    EXPECT_FALSE(operation.isRunning());
}

TEST(JoinableOperation, RunningGivesTheOutcomeWithoutStartingOne)
{
    JoinableOperation<int> operation;
    EXPECT_FALSE(operation.running().has_value());
    Completion<void> release;
    auto task = operation.run([release] { return valueWhenReleased(release, 5); });
    const auto running = operation.running();
    ASSERT_TRUE(running.has_value());
    release.setValue();
    EXPECT_EQ(waitForTask(running->wait()), 5);
    EXPECT_EQ(waitForTask(std::move(task)), 5);
    EXPECT_FALSE(operation.running().has_value());
}

TEST(JoinableOperation, AForgottenOperationRunsOnWithoutClearingTheNextOne)
{
    JoinableOperation<int> operation;
    Completion<void> releaseFirst;
    Completion<void> releaseSecond;
    auto first = operation.run([releaseFirst] { return valueWhenReleased(releaseFirst, 1); });
    operation.forget();
    EXPECT_FALSE(operation.isRunning());
    auto second = operation.run([releaseSecond] { return valueWhenReleased(releaseSecond, 2); });
    // The first ends while the second runs: the second is still the one joined.
    releaseFirst.setValue();
    EXPECT_EQ(waitForTask(std::move(first)), 1);
    EXPECT_TRUE(operation.isRunning());
    auto joined = operation.run([] { return valueWhenReleased(Completion<void>(), 3); });
    releaseSecond.setValue();
    EXPECT_EQ(waitForTask(std::move(second)), 2);
    EXPECT_EQ(waitForTask(std::move(joined)), 2);
    EXPECT_FALSE(operation.isRunning());
}

TEST(SerialQueue, StepsRunOneAfterAnotherAndAFailureDoesNotBlock)
{
    SerialQueue queue;
    std::vector<std::string> log;
    Completion<void> releaseA;
    Completion<void> releaseB;
    Completion<void> releaseC;
    auto a = queue.enqueue<int>([&log, releaseA] { return loggedStep(log, "a", releaseA, false); });
    auto b = queue.enqueue<int>([&log, releaseB] { return loggedStep(log, "bb", releaseB, true); });
    auto c = queue.enqueue<int>([&log, releaseC] { return loggedStep(log, "ccc", releaseC, false); });
    // Later steps that could end first still wait for the earlier ones.
    releaseC.setValue();
    releaseB.setValue();
    EXPECT_EQ(log, (std::vector<std::string>{"a start"}));
    EXPECT_FALSE(queue.isIdle());
    releaseA.setValue();
    EXPECT_EQ(waitForTask(std::move(c)), 3);
    EXPECT_EQ(waitForTask(std::move(a)), 1);
    EXPECT_THROW(waitForTask(std::move(b)), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string>{"a start", "a end", "bb start", "bb end", "ccc start", "ccc end"}));
    EXPECT_TRUE(queue.isIdle());
}

TEST(Deadline, ResultInTimePassesThrough)
{
    Completion<void> release;
    auto bounded = withDeadline<int>(valueWhenReleased(release, 7), std::chrono::milliseconds(30000));
    release.setValue();
    EXPECT_EQ(waitForTask(std::move(bounded)), 7);
}

TEST(Deadline, TimeoutAbortsTheWorkAndThrows)
{
    bool aborted = false;
    auto lateResultSeen = std::make_shared<bool>(false);
    Completion<void> release; // opened only after the deadline
    EXPECT_THROW(waitForTask(withDeadline<int>(markWhenReleased(release, lateResultSeen), std::chrono::milliseconds(20),
                                               [&aborted] { aborted = true; })),
                 DeadlineExceeded);
    EXPECT_TRUE(aborted);
    release.setValue();
    EXPECT_TRUE(spinUntil([&] { return *lateResultSeen; })); // dropped, not crashed
}

TEST(Deadline, ErrorsOfTheWorkPassThrough)
{
    Completion<void> release;
    auto bounded = withDeadline<void>(failWhenReleased(release), std::chrono::milliseconds(30000));
    release.setValue();
    EXPECT_THROW(waitForTask(std::move(bounded)), std::runtime_error);
}

TEST(FakeClock, DelayAdvancesTimeWithoutWaiting)
{
    FakeClock clock(QDateTime(QDate(2026, 3, 1), QTime(23, 30), Qt::UTC), 2 * 3600);
    EXPECT_EQ(clock.nowLocal().date(), QDate(2026, 3, 2));
    const qint64 before = clock.monotonicMs();
    waitForTask(clock.delay(std::chrono::hours(2)));
    EXPECT_EQ(clock.nowUtc(), QDateTime(QDate(2026, 3, 2), QTime(1, 30), Qt::UTC));
    EXPECT_EQ(clock.monotonicMs() - before, 2 * 3600 * 1000);
}

TEST(Clock, AWaitWhoseContextGoesEndsThen)
{
    Clock clock;
    bool ended = false;
    auto context = std::make_unique<QObject>();
    auto wait = [](Clock &clock, const QObject *context, bool &ended) -> QCoro::Task<> {
        co_await clock.delay(std::chrono::hours(1), context);
        ended = true;
    };
    wait(clock, context.get(), ended);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ended);
    context.reset();
    EXPECT_TRUE(spinUntil([&] { return ended; }));

    // With its context still there it is a plain delay.
    QObject stays;
    waitForTask(clock.delay(std::chrono::milliseconds(30), &stays));
}
