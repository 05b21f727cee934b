/*
 * Starts a YouTabState against a referral controller whose transport answers at once and keeps a
 * record of each request. The page gets the controller and the app lifecycle through setDeps();
 * start() leads to one initialisation with a first refresh, and each later return to resumed leads
 * to one more refresh. The test counts requests at the transport, and waits for the controller to
 * be idle before it goes on.
 */
#include "screens/you/you_tab_state.h"

#include "services/referrals/referral_controller.h"
#include "support/test_util.h"
#include "utils/clock.h"
#include "utils/random_source.h"

#include <gtest/gtest.h>

namespace {

// A signed-in account whose referral exchanges answer the same state at
// once; it counts what the controller asked of it.
class CountingTransport : public ReferralTransport {
public:
    QCoro::Task<> initialize() override
    {
        ++initializeCount;
        co_return;
    }
    QCoro::Task<Json> referralRequest(OrderedJson request) override
    {
        // Recorded before the answer, as JSON text, so a test can compare a request exactly.
        requests.append(QString::fromStdString(request.dump()));
        Json list = Json::array();
        for (int slot = 1; slot <= 3; ++slot)
            list.push_back(Json{{"slot", slot}, {"generation", 0}, {"milestone", "empty"}});
        co_return Json{{"contract_version", 1},
                       {"app_id", "tamsel"},
                       {"policy_version", 1},
                       {"available", true},
                       {"ok", true},
                       {"state",
                        {{"recipient_eligibility", "new_account"}, {"activity_opt_in", false}, {"slots", list}}}};
    }
    bool isSignedIn() const override { return true; }
    bool canSignIn() const override { return true; }
    AccountStamp identity() const override { return AccountStamp{.kind = AccountPort::Kind::recoverable}; }
    QCoro::Task<bool> beginForumSignIn() override { co_return true; }
    qint64 forumSignInIdentity() const override { return 0; }
    void dispose() override {}

    int initializeCount = 0;
    QStringList requests;
};

} // namespace

// Made: the controller initialises once, queued. Each resume refreshes once.
TEST(YouTabState, InitialisesTheReferralsOnceAndRefreshesOnEveryResume)
{
    auto transport = std::make_shared<CountingTransport>();
    ReferralController referrals(true, transport,
                                 {.clock = std::make_shared<FakeClock>(), .random = std::make_shared<SeededRandom>(1)});
    // Already resumed, so the first request after start() does not come from a change of state.
    AppLifecycle lifecycle(AppLifecycleState::resumed);
    YouTabState state;
    state.setDeps({.referrals = &referrals, .lifecycle = &lifecycle});
    state.start();
    state.start();
    EXPECT_EQ(transport->initializeCount, 0) << "queued, not run at once";
    // Waiting for busy() to clear as well keeps the next resume from meeting an exchange still
    // under way.
    ASSERT_TRUE(spinUntil([&] { return transport->requests.size() == 1 && !referrals.busy(); }));
    EXPECT_EQ(transport->initializeCount, 1);
    EXPECT_TRUE(referrals.snapshot().has_value());

    for (int resume = 1; resume <= 2; ++resume) {
        lifecycle.setState(AppLifecycleState::paused);
        lifecycle.setState(AppLifecycleState::resumed);
        // The first request came from start(), so the total is 2 after the first resume and 3
        // after the second.
        ASSERT_TRUE(spinUntil([&] { return transport->requests.size() == 1 + resume && !referrals.busy(); }));
    }
    EXPECT_EQ(transport->requests.last(), QStringLiteral(R"({"action":"state"})"));
    EXPECT_EQ(transport->initializeCount, 1);
}
