/*
 * Checks when ForumReferralLeases reports a change, how it follows the app's foreground state and
 * how its own time runs. The fixture tests drive a shared lifecycle, a fake clock or the leases
 * directly, then look at the signal count and the epoch, which do not always move together. The
 * last test builds its own objects to cover starting states.
 */
#include "services/forum/forum_referral_leases.h"

#include "utils/clock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

class ForumReferralLeasesTest : public ::testing::Test {
public:
    std::shared_ptr<AppLifecycle> lifecycle = std::make_shared<AppLifecycle>(AppLifecycleState::resumed);
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    ForumReferralLeases leases{lifecycle, clock};
    // Declared last, because the spy needs leases to exist, just as leases needs the lifecycle and
    // the clock above it.
    QSignalSpy notified{&leases, &ForumReferralLeases::changed};
};

TEST_F(ForumReferralLeasesTest, LeavingTheForegroundNotifiesOnceAndComingBackNotifiesNobody)
{
    EXPECT_TRUE(leases.isForeground());
    lifecycle->setState(AppLifecycleState::inactive);
    EXPECT_EQ(notified.count(), 1);
    EXPECT_EQ(leases.epoch(), 1);
    EXPECT_FALSE(leases.isForeground());

    lifecycle->setState(AppLifecycleState::resumed);
    EXPECT_EQ(notified.count(), 1);
    EXPECT_EQ(leases.epoch(), 1);
    EXPECT_TRUE(leases.isForeground());
    EXPECT_EQ(leases.leaseCount(), 0u);
}

TEST_F(ForumReferralLeasesTest, AFailedReadAndAnAccountChangeNotify)
{
    leases.beginRead();
    EXPECT_EQ(notified.count(), 0);
    // Suppressing notifies but leaves the epoch at 0, while clear() below notifies and raises it
    // to 1.
    leases.suppressAll();
    EXPECT_EQ(notified.count(), 1);
    EXPECT_EQ(leases.epoch(), 0);

    leases.clear();
    EXPECT_EQ(notified.count(), 2);
    EXPECT_EQ(leases.epoch(), 1);

    // After clear() there is nothing left to expire, so the check stays silent.
    leases.checkExpiry();
    EXPECT_EQ(notified.count(), 2);
}

TEST_F(ForumReferralLeasesTest, AfterDisposeNothingNotifiesAndTheLifecycleIsIgnored)
{
    leases.dispose();
    lifecycle->setState(AppLifecycleState::paused);
    leases.suppressAll();
    leases.clear();
    EXPECT_EQ(notified.count(), 0);
    // Still true although the app is paused: the last state seen before dispose() stays.
    EXPECT_TRUE(leases.isForeground());
    EXPECT_TRUE(leases.isDisposed());
}

TEST_F(ForumReferralLeasesTest, TheMonotonicClockFollowsElapsedTimeNotTheWallClock)
{
    EXPECT_EQ(leases.monotonicNow(), 0us);
    clock->advance(1500ms);
    EXPECT_EQ(leases.monotonicNow(), 1500ms);

    clock->setNow(clock->nowUtc().addDays(-3)); // the wall clock set back
    EXPECT_EQ(leases.monotonicNow(), 1500ms);
    clock->advance(1ms);
    EXPECT_EQ(leases.monotonicNow(), 1501ms);
}

TEST(ForumReferralLeasesStartTest, ALifecycleNotYetKnownOrAwayIsNotForeground)
{
    const auto clock = std::make_shared<FakeClock>();
    ForumReferralLeases unknown(std::make_shared<AppLifecycle>(), clock);
    ForumReferralLeases hidden(std::make_shared<AppLifecycle>(AppLifecycleState::hidden), clock);
    EXPECT_FALSE(unknown.isForeground());
    EXPECT_FALSE(hidden.isForeground());
}
