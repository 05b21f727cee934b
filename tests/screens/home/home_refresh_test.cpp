/*
 * Checks that a home refresh lasts until both its steps and a minimum wait are over, whichever
 * comes last. Each test gives HomeRefresh a clock whose delay hangs on a Completion and a
 * coroutine of steps, then settles the two in a chosen order. The finished signal carries whether
 * the steps succeeded, so the tests spin until it arrives before they look at the end state.
 */
#include "screens/home/home_refresh.h"

#include "support/log_capture.h"
#include "support/test_util.h"
#include "utils/completion.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A clock on a fixed day whose waits end when the test says so; it notes
// what was asked.
class HeldClock : public FakeClock {
public:
    Completion<void> elapsed;
    QList<std::chrono::milliseconds> asked;

    QCoro::Task<> delay(std::chrono::milliseconds duration) override
    {
        asked << duration;
        // The coroutine waits on its own copy, while the test sets the value on the member: the
        // two must share one state for the wait to end.
        Completion<void> waiting = elapsed;
        co_await waiting.wait();
    }
    QCoro::Task<> delay(std::chrono::milliseconds duration, const QObject *) override { return delay(duration); }
};

} // namespace

// The steps end first: the indicator stays until the minimum has passed.
TEST(HomeRefresh, LastsAtLeastTheMinimum)
{
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing);
        LogCapture log(LogCapture::withDebug);
        auto clock = std::make_shared<HeldClock>();
        int runs = 0;
        HomeRefresh refresh(clock, [&]() -> QCoro::Task<> {
            ++runs;
            if (failing)
                throw std::runtime_error("bank unreadable");
            // This makes the lambda a coroutine, so the throw above is kept in its task instead of
            // leaving the call itself.
            co_return;
        });
        QSignalSpy finished(&refresh, &HomeRefresh::finished);
        QSignalSpy changed(&refresh, &HomeRefresh::refreshingChanged);

        refresh.start();
        EXPECT_TRUE(refresh.refreshing());
        EXPECT_EQ(clock->asked, QList<std::chrono::milliseconds>{HomeRefresh::kMinimum});
        EXPECT_EQ(runs, 1);
        refresh.start();
        EXPECT_EQ(runs, 1) << "a pull while refreshing starts nothing";
        // The steps are over by now; this gives the refresh a chance to end too early.
        QCoreApplication::processEvents();
        EXPECT_TRUE(refresh.refreshing());
        EXPECT_TRUE(finished.isEmpty());

        clock->elapsed.setValue();
        ASSERT_TRUE(spinUntil([&] { return finished.size() == 1; }));
        EXPECT_FALSE(refresh.refreshing());
        // One change to on and one to off: the second start() added none.
        EXPECT_EQ(changed.size(), 2);
        EXPECT_EQ(finished.at(0).at(0).toBool(), !failing);
        EXPECT_EQ(log.linesWith(QStringLiteral("home refresh failed")).size(), failing ? 1 : 0);
    }
}

// The minimum passes first: the refresh ends with its steps.
TEST(HomeRefresh, EndsWithItsSteps)
{
    auto clock = std::make_shared<HeldClock>();
    // Set before start(), so the minimum no longer holds anything back and only the steps keep the
    // refresh open.
    clock->elapsed.setValue();
    Completion<void> steps;
    HomeRefresh refresh(clock, [&]() -> QCoro::Task<> {
        Completion<void> waiting = steps;
        co_await waiting.wait();
    });
    QSignalSpy finished(&refresh, &HomeRefresh::finished);
    refresh.start();
    QCoreApplication::processEvents();
    EXPECT_TRUE(refresh.refreshing());
    steps.setValue();
    ASSERT_TRUE(spinUntil([&] { return finished.size() == 1; }));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_FALSE(refresh.refreshing());
}
