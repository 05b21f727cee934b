#include "support/task_wait.h"
#include "utils/clock.h"
#include "utils/deadline.h"
#include "utils/joinable_operation.h"
#include "utils/serial_queue.h"

#include "support/test_util.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

QCoro::Task<> sleepMs(int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

QCoro::Task<int> valueWhenReleased(Completion<void> release, int value)
{
    co_await release.wait();
    co_return value;
}

} // namespace

TEST(JoinableOperation, LaterCallersShareTheRunningOperation)
{
    JoinableOperation<int> operation;
    int starts = 0;
    auto start = [&starts]() -> QCoro::Task<int> {
        ++starts;
        co_await sleepMs(20);
        co_return 42;
    };
    auto a = operation.run(start);
    auto b = operation.run(start);
    EXPECT_TRUE(operation.isRunning());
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
    auto start = [&starts]() -> QCoro::Task<> {
        ++starts;
        co_await sleepMs(10);
        throw std::runtime_error("boom");
    };
    auto a = operation.run(start);
    auto b = operation.run(start);
    EXPECT_THROW(waitForTask(std::move(a)), std::runtime_error);
    EXPECT_THROW(waitForTask(std::move(b)), std::runtime_error);
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(operation.isRunning());
}

TEST(JoinableOperation, WorkOutlivesTheOperationObject)
{
    bool finished = false;
    {
        JoinableOperation<int> operation;
        auto task = operation.run([&finished]() -> QCoro::Task<int> {
            co_await sleepMs(10);
            finished = true;
            co_return 1;
        });
    }
    EXPECT_TRUE(spinUntil([&] { return finished; }));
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
    auto task = operation.run([]() -> QCoro::Task<int> {
        co_await sleepMs(10);
        co_return 5;
    });
    const auto running = operation.running();
    ASSERT_TRUE(running.has_value());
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
    auto step = [&log](std::string name, int ms, bool fail) {
        return [&log, name, ms, fail]() -> QCoro::Task<int> {
            log.push_back(name + " start");
            co_await sleepMs(ms);
            log.push_back(name + " end");
            if (fail)
                throw std::runtime_error(name);
            co_return int(name.size());
        };
    };
    auto a = queue.enqueue<int>(step("a", 30, false));
    auto b = queue.enqueue<int>(step("bb", 5, true));
    auto c = queue.enqueue<int>(step("ccc", 1, false));
    EXPECT_EQ(waitForTask(std::move(c)), 3);
    EXPECT_EQ(waitForTask(std::move(a)), 1);
    EXPECT_THROW(waitForTask(std::move(b)), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string>{"a start", "a end", "bb start", "bb end", "ccc start", "ccc end"}));
    EXPECT_TRUE(queue.isIdle());
}

TEST(Deadline, ResultInTimePassesThrough)
{
    auto work = []() -> QCoro::Task<int> {
        co_await sleepMs(5);
        co_return 7;
    };
    EXPECT_EQ(waitForTask(withDeadline<int>(work(), std::chrono::milliseconds(2000))), 7);
}

TEST(Deadline, TimeoutAbortsTheWorkAndThrows)
{
    bool aborted = false;
    bool lateResultSeen = false;
    auto work = [&lateResultSeen]() -> QCoro::Task<int> {
        co_await sleepMs(200);
        lateResultSeen = true;
        co_return 1;
    };
    EXPECT_THROW(waitForTask(withDeadline<int>(work(), std::chrono::milliseconds(20), [&aborted] { aborted = true; })),
                 DeadlineExceeded);
    EXPECT_TRUE(aborted);
    EXPECT_TRUE(spinUntil([&] { return lateResultSeen; })); // dropped, not crashed
}

TEST(Deadline, ErrorsOfTheWorkPassThrough)
{
    auto work = []() -> QCoro::Task<> {
        co_await sleepMs(1);
        throw std::logic_error("bad");
    };
    EXPECT_THROW(waitForTask(withDeadline<void>(work(), std::chrono::milliseconds(1000))), std::logic_error);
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
