#include "widgets/snack_bar_queue.h"

#include "support/test_util.h"
#include "utils/clock.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(SnackBarQueue, ShowsOneAtATimeInOrder)
{
    SnackBarQueue queue;
    queue.show("first");
    queue.show("second", "Undo");
    queue.show("third");
    EXPECT_TRUE(queue.isShowing());
    EXPECT_EQ(queue.message(), "first");
    EXPECT_EQ(queue.pending(), 2);
    queue.dismiss();
    EXPECT_EQ(queue.message(), "second");
    EXPECT_EQ(queue.actionLabel(), "Undo");
    QSignalSpy action(&queue, &SnackBarQueue::actionTriggered);
    queue.triggerAction();
    ASSERT_EQ(action.count(), 1);
    EXPECT_EQ(action[0][1].toString(), "Undo");
    EXPECT_EQ(queue.message(), "third");
    queue.dismiss();
    EXPECT_FALSE(queue.isShowing());
    queue.dismiss(); // nothing left: no effect
    queue.triggerAction();
    EXPECT_EQ(action.count(), 1);
}

TEST(SnackBarQueue, AMessageLeavesAfterItsDuration)
{
    SnackBarQueue queue;
    queue.setDefaultDurationMs(1);
    queue.show("short");
    queue.show("next", {}, 60000);
    ASSERT_TRUE(spinUntil([&] { return queue.message() == "next"; }));
    EXPECT_EQ(queue.pending(), 0);
}

TEST(SnackBarQueue, AMessageStaysWhileItsClockStandsStill)
{
    // The duration is counted on the clock: one that stands still (a test
    // holding time) keeps the message up past its length in real time.
    auto clock = std::make_shared<FakeClock>();
    SnackBarQueue queue;
    queue.setClock(clock);
    queue.show("held", {}, 20);
    queue.show("next", {}, 60000);
    QElapsedTimer real;
    real.start();
    // Past several real lengths of the first message, the clock unmoved.
    spinUntil([&] { return real.elapsed() > 200; }, 1000);
    EXPECT_EQ(queue.message(), "held");
    clock->advance(std::chrono::milliseconds(20));
    ASSERT_TRUE(spinUntil([&] { return queue.message() == "next"; }));
    EXPECT_EQ(queue.pending(), 0);
}
