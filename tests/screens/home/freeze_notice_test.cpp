/*
 * Checks the one-time message about a streak saved by a freeze. A stored streak is loaded into the
 * statistics provider, a FreezeNotice takes the pending flag from it, and the taking returns the
 * text, plays the cue and clears the flag. The streak has to be stored before the provider is
 * initialized, since the notice reads what the provider has loaded.
 */
#include "screens/home/freeze_notice.h"

#include "home_services.h"

#include <gtest/gtest.h>

namespace {

// A streak the statistics load as stored: played today, the month's freeze given.
void storeStreak(HomeServices &services, qint64 days, bool pendingNotice)
{
    StreakData data;
    data.currentStreak = days;
    data.longestStreak = days;
    data.lastPlayDate = services.clock->nowLocal();
    data.lastMonthlyFreezeAwarded = QStringLiteral("2026-01");
    data.pendingFreezeToast = pendingNotice;
    services.store->setString(QStringLiteral("streak_data"), QString::fromStdString(data.toJson().dump()));
}

} // namespace

TEST(FreezeNotice, TextForAPendingFreeze)
{
    // A pending freeze with a streak of zero has no day count to name, so it gets the general
    // sentence. From one day on the number is part of the text.
    StreakData streak;
    EXPECT_TRUE(FreezeNotice::textFor(streak).isEmpty());
    streak.pendingFreezeToast = true;
    EXPECT_EQ(FreezeNotice::textFor(streak),
              QStringLiteral("We protected your streak with a free freeze. Keep going!"));
    streak.currentStreak = 1;
    EXPECT_EQ(FreezeNotice::textFor(streak),
              QStringLiteral("We protected your 1-day streak. Pick up where you left off!"));
}

// Taken once: the cue plays, the statistics learn it was shown, and the
// next screen finds nothing to show.
TEST(FreezeNotice, TakenOnceWithItsCue)
{
    HomeServices services;
    storeStreak(services, 4, true);
    waitForTask(services.statsProvider.initialize());
    FreezeNotice notice(&services.statsProvider, &services.feedback);

    EXPECT_EQ(notice.take(), QStringLiteral("We protected your 4-day streak. Pick up where you left off!"));
    EXPECT_EQ(services.played(1), QStringList{QStringLiteral("sfx/streak_freeze.wav")});
    // take() returns its text before the flag is known to be cleared, so the test waits for the
    // provider and then asks the statistics service as well.
    ASSERT_TRUE(spinUntil([&] { return !services.statsProvider.streakData().pendingFreezeToast; }));
    EXPECT_FALSE(waitForTask(services.stats->getStreakData()).pendingFreezeToast);

    // A second notice object finds nothing, which shows that the taken state lives in the shared
    // statistics and not in the notice.
    EXPECT_TRUE(FreezeNotice(&services.statsProvider, &services.feedback).take().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(services.audio.plays().size(), 1) << "no cue without a notice";
}

TEST(FreezeNotice, NothingPendingNothingPlayed)
{
    HomeServices services;
    storeStreak(services, 2, false);
    waitForTask(services.statsProvider.initialize());
    FreezeNotice notice(&services.statsProvider, &services.feedback);
    EXPECT_TRUE(notice.take().isEmpty());
    // Gives a cue that was queued by mistake the chance to start before the empty list is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(services.audio.plays().isEmpty());
}
