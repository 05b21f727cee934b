#include "widgets/account/account_deletion_states.h"

#include "services/backend/rpc_error.h"
#include "services/storage/preferences_store.h"
#include "support/task_wait.h"

#include <gtest/gtest.h>

namespace {

const QString kRejected = accountDeletionMessage(AccountDeletionOutcome::notFinished);

// A tile over a flow whose completion answers from a script, a message
// queue and a lifecycle the test drives.
struct Tile {
    Tile()
    {
        AccountDeletionCallbacks callbacks;
        callbacks.completeDeletion = [this](Json) -> QCoro::Task<Json> {
            ++completions;
            co_return answer();
        };
        callbacks.localUserId = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("user-1"); };
        callbacks.openPage = [this](QUrl url) -> QCoro::Task<bool> {
            opened.append(url);
            co_return opens;
        };
        callbacks.playerGone = [](QString) -> QCoro::Task<std::optional<bool>> { co_return std::nullopt; };
        flow = std::make_unique<AccountDeletionFlow>(callbacks, QStringLiteral("https://id.example.org"), preferences,
                                                     clock, std::make_shared<SeededRandom>(3));
        state.setFlow(flow.get());
        state.setSnackBars(&messages);
        state.setDeps({.lifecycle = &lifecycle});
        state.setOnDeleted([this]() -> QCoro::Task<> {
            ++deletedCalls;
            co_return;
        });
    }
    void resume()
    {
        lifecycle.setState(AppLifecycleState::inactive);
        lifecycle.setState(AppLifecycleState::resumed);
        ASSERT_TRUE(spinUntil([this] { return !state.busy(); }));
    }
    // Messages shown since the last look.
    QStringList shown()
    {
        QStringList out;
        while (messages.isShowing()) {
            out.append(messages.message());
            messages.dismiss();
        }
        return out;
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    std::function<Json()> answer = []() -> Json {
        throw PlatformRpcException(7, QStringLiteral(R"({"cause":"identity_rejected"})"));
    };
    bool opens = true;
    int completions = 0;
    int deletedCalls = 0;
    QList<QUrl> opened;
    std::unique_ptr<AccountDeletionFlow> flow;
    SnackBarQueue messages;
    AppLifecycle lifecycle{AppLifecycleState::resumed};
    AccountDeletionTileState state;
};

} // namespace

TEST(AccountDeletionTileState, StartingOpensThePageAndShowsThePendingRequest)
{
    Tile tile;
    EXPECT_FALSE(tile.state.pending());
    EXPECT_TRUE(tile.state.available());
    waitForTask(tile.state.startDeletion());
    EXPECT_EQ(tile.opened.size(), 1);
    EXPECT_TRUE(tile.state.pending());
    EXPECT_FALSE(tile.state.busy());
    EXPECT_TRUE(tile.shown().isEmpty());

    tile.opens = false;
    waitForTask(tile.state.startDeletion());
    EXPECT_EQ(tile.shown(), QStringList{QStringLiteral("Couldn't open the account page. Try again in a moment.")});
}

TEST(AccountDeletionTileState, AnAutomaticOutcomeIsShownOnceAndAManualOneAlways)
{
    Tile tile;
    waitForTask(tile.state.startDeletion());

    tile.state.start(); // the view was made
    ASSERT_TRUE(spinUntil([&] { return tile.completions == 1 && !tile.state.busy(); }));
    EXPECT_EQ(tile.shown(), QStringList{kRejected});

    tile.resume();
    EXPECT_EQ(tile.completions, 2);
    EXPECT_TRUE(tile.shown().isEmpty()); // the same answer again: silent

    waitForTask(tile.state.runManual());
    EXPECT_EQ(tile.shown(), QStringList{kRejected});
    EXPECT_TRUE(tile.state.pending());

    // After a manual run the next automatic one speaks again.
    tile.resume();
    EXPECT_EQ(tile.shown(), QStringList{kRejected});
}

TEST(AccountDeletionTileState, ADeletionRunsOnDeletedAndEndsThePendingRequest)
{
    Tile tile;
    waitForTask(tile.state.startDeletion());
    tile.answer = [] { return Json::parse(R"({"deleted":true})"); };
    waitForTask(tile.state.runManual());
    EXPECT_EQ(tile.deletedCalls, 1);
    EXPECT_FALSE(tile.state.pending());
    EXPECT_EQ(tile.shown(), QStringList{accountDeletionMessage(AccountDeletionOutcome::deleted)});
}

TEST(AccountDeletionTileState, AnOldRequestIsForgottenSilently)
{
    Tile tile;
    waitForTask(tile.state.startDeletion());
    tile.clock->advance(std::chrono::minutes(31));
    tile.resume();
    EXPECT_FALSE(tile.state.pending());
    EXPECT_EQ(tile.completions, 0);
    EXPECT_TRUE(tile.shown().isEmpty());
    EXPECT_FALSE(tile.preferences->getString(QString::fromLatin1(AccountDeletionFlow::kRequestKey)));
}

TEST(AccountDeletionTileState, AMessageStillReachesThePageWhenTheTileWent)
{
    SnackBarQueue messages;
    std::shared_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    auto clock = std::make_shared<FakeClock>();
    Completion<Json> answer;
    AccountDeletionCallbacks callbacks;
    callbacks.completeDeletion = [answer](Json) -> QCoro::Task<Json> { co_return co_await answer.wait(); };
    callbacks.localUserId = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    callbacks.openPage = [](QUrl) -> QCoro::Task<bool> { co_return true; };
    callbacks.playerGone = [](QString) -> QCoro::Task<std::optional<bool>> { co_return std::nullopt; };
    AccountDeletionFlow flow(callbacks, QStringLiteral("https://id.example.org"), preferences, clock,
                             std::make_shared<SeededRandom>(4));
    waitForTask(flow.start());

    auto state = std::make_unique<AccountDeletionTileState>();
    state->setFlow(&flow);
    state->setSnackBars(&messages);
    Completion<void> run;
    completeFrom<void>(state->runManual(), run);
    EXPECT_TRUE(state->busy());
    state.reset();
    answer.setValue(Json::parse(R"({"deleted":false})"));
    ASSERT_TRUE(spinUntil([&] { return run.isDone(); }));
    EXPECT_EQ(messages.message(), accountDeletionMessage(AccountDeletionOutcome::unavailable));
}

TEST(AccountDeletionGateState, AsksWhenMadeAndAgainOnReturnWhileUnsupported)
{
    AppLifecycle lifecycle(AppLifecycleState::resumed);
    AccountDeletionGateState gate;
    gate.setDeps({.lifecycle = &lifecycle});
    int asks = 0;
    bool answer = false;
    gate.setIsSupported([&]() -> QCoro::Task<bool> {
        ++asks;
        co_return answer;
    });
    gate.start();
    ASSERT_TRUE(spinUntil([&] { return asks == 1 && !gate.asking(); }));
    EXPECT_FALSE(gate.supported());

    answer = true;
    lifecycle.setState(AppLifecycleState::paused);
    lifecycle.setState(AppLifecycleState::resumed);
    ASSERT_TRUE(spinUntil([&] { return gate.supported(); }));
    EXPECT_EQ(asks, 2);

    // Once supported, a return asks nothing.
    lifecycle.setState(AppLifecycleState::paused);
    lifecycle.setState(AppLifecycleState::resumed);
    QCoreApplication::processEvents();
    EXPECT_EQ(asks, 2);
}

TEST(AccountDeletionGateState, AFailedCheckHidesTheControls)
{
    AccountDeletionGateState gate;
    gate.setIsSupported([]() -> QCoro::Task<bool> {
        throw PlatformRpcException(14, QString());
        co_return true;
    });
    waitForTask(gate.ask());
    EXPECT_FALSE(gate.supported());
    EXPECT_FALSE(gate.asking());
}
