#include "screens/settings/settings_account_deletion.h"

#include "services/account/account_deletion_flow.h"
#include "support/account_world.h"
#include "support/task_wait.h"
#include "support/test_util.h"
#include "utils/random_source.h"
#include "widgets/account/account_deletion_states.h"

#include <gtest/gtest.h>

namespace {

using Fault = FakeGameServer::Fault;
using Route = FakeGameServer::Route;

SettingsLink::Parts partsOf(AccountWorld &world)
{
    return {
        .session = world.session,
        .account = nullptr,
        .contentSync = nullptr,
        .notifications = nullptr,
        .preferences = world.preferences,
        .launcher = nullptr,
        .clock = world.clock,
        .random = std::make_shared<SeededRandom>(6),
        .deletionOrigin = QStringLiteral("https://id.example"),
    };
}

} // namespace

// The gate shows the controls exactly when the server's build information
// offers account deletion; the flow goes to the identity provider's origin.
TEST(SettingsAccountDeletion, TheGateFollowsTheServersBuildInformation)
{
    struct Case {
        const char *name;
        const char *buildInfo;
        bool supported;
    };
    const Case cases[] = {
        {"offered", R"({"capabilities":{"account_deletion":true}})", true},
        {"refused", R"({"capabilities":{"account_deletion":false}})", false},
        {"not said", R"({"capabilities":{}})", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AccountWorld world;
        world.start();
        world.rpcs.buildInfo = Json::parse(c.buildInfo);
        SettingsAccountDeletion deletion(partsOf(world));
        ASSERT_NE(deletion.flow(), nullptr);
        EXPECT_TRUE(deletion.flow()->available());
        EXPECT_EQ(waitForTask(deletion.supported()), c.supported);

        AccountDeletionGateState gate;
        deletion.attach(&gate, nullptr);
        gate.start();
        ASSERT_TRUE(spinUntil([&] { return world.rpcs.calls(FakeAccountRpcs::kBuildInfo) == 2 && !gate.asking(); }));
        EXPECT_EQ(gate.supported(), c.supported);
    }
}

// Whether the server still knows a deleted player: yes, no, or "cannot
// tell" on a failure; a refused session is asked once more.
TEST(SettingsAccountDeletion, ThePlayerCheckAnswersOrCannotTell)
{
    struct Case {
        const char *name;
        std::optional<Fault> fault;
        bool askOwnId;
        std::optional<bool> gone;
        int asks;
    };
    const Case cases[] = {
        {"still known", std::nullopt, true, false, 1},
        {"gone", std::nullopt, false, true, 1},
        {"server failure", Fault::fail(500, 13, QStringLiteral("internal")), true, std::nullopt, 1},
        {"refused session", Fault::fail(401, 16, QStringLiteral(R"({"cause":"unauthenticated"})")), true, false, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AccountWorld world;
        world.start();
        const QString own = world.signInAsGuest();
        if (c.fault)
            world.server.pushFault(Route::Users, *c.fault);
        const QString asked = c.askOwnId ? own : QStringLiteral("00000000-0000-4000-8000-000000000000");
        EXPECT_EQ(waitForTask(SettingsAccountDeletion::playerGone(world.session, nullptr, asked)), c.gone);
        EXPECT_EQ(world.server.count(FakeGameServer::pathOf(Route::Users)), c.asks);
    }
}
