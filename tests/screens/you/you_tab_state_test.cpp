#include "screens/you/you_tab_state.h"

#include "support/test_util.h"

#include <QVariant>

#include <gtest/gtest.h>

// Made: the controller initialises once, queued. Each resume refreshes once.
TEST(YouTabState, InitialisesTheReferralsOnceAndRefreshesOnEveryResume)
{
    ReferralControllerPlaceholder referrals;
    AppLifecycle lifecycle(AppLifecycleState::resumed);
    YouTabState state;
    state.setProperty("referrals", QVariant::fromValue(&referrals));
    state.setLifecycle(&lifecycle);
    state.start();
    state.start();
    EXPECT_EQ(referrals.initializeCount(), 0) << "queued, not run at once";
    ASSERT_TRUE(spinUntil([&] { return referrals.initializeCount() == 1; }));

    for (int resume = 1; resume <= 2; ++resume) {
        lifecycle.setState(AppLifecycleState::paused);
        lifecycle.setState(AppLifecycleState::resumed);
        EXPECT_EQ(referrals.refreshCount(), resume);
    }
    EXPECT_EQ(referrals.initializeCount(), 1);
}
