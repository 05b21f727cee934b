// Loading the community board over the real events service and the loopback
// game server: answers overtaken by a newer load or dropped on purpose, the
// player's stored choices read once before the first request, failures, and
// a change of the session's user.
#include "screens/community/community_board_loader.h"

#include "community_board_world.h"
#include "support/task_wait.h"
#include "support/test_util.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Runs the loader against a scripted server and checks whether a finished load is still the
// current one and whether it brought a board. Requests are counted in boardCalls by the server
// handlers and reads of the stored choices in reads, so a test can tell how far a load got. Tests
// of overlapping loads hold an answer back with RpcReply::held, wait until the request has been
// counted, act, and then call releaseHeld. That order makes the outcome depend on the script and
// not on timing.
const QString kOne = QStringLiteral(R"({"events":[{"kind":"milestone","event_id":"M","payload":{"title":"1000"}}]})");
const QString kTwo = QStringLiteral(R"({"events":[{"kind":"challenge","event_id":"C","payload":{"title":"Beans"}}]})");

class CommunityBoardLoaderTest : public CommunityBoardWorld {
public:
    void SetUp() override
    {
        CommunityBoardWorld::SetUp();
        answerBoard(kOne);
    }
    // The callback captures the fixture, so a loader must not outlive it. The count goes up before
    // the throw, so a failed read is counted too.
    std::unique_ptr<CommunityBoardLoader> makeLoader(CommunityLink *community)
    {
        return std::make_unique<CommunityBoardLoader>(community, [this] {
            ++reads;
            if (readFails)
                throw std::runtime_error("storage");
        });
    }
    // A failed load and an empty board both give an empty string, so a comparison with an expected
    // id fails without touching a missing board.
    static QString firstId(const CommunityBoardLoader::Answer &answer)
    {
        return answer.board && !answer.board->events.isEmpty() ? answer.board->events.first().eventId : QString();
    }

    int reads = 0;
    bool readFails = false;
};

} // namespace

TEST_F(CommunityBoardLoaderTest, AnAnswerIsCurrentUntilANewerLoadOrADropOvertakesIt)
{
    auto loader = makeLoader(link.get());
    QSignalSpy idle(loader.get(), &CommunityBoardLoader::idle);
    const auto answer = waitForTask(loader->load());
    EXPECT_TRUE(answer.current);
    EXPECT_EQ(firstId(answer), QStringLiteral("M"));
    EXPECT_FALSE(loader->running());
    EXPECT_EQ(idle.size(), 1);

    // The first of two loads hears back only after the second.
    server.setRpc(QStringLiteral("tamsel_events_current"), [this](const FakeGameServer::RpcCall &) {
        // The handler replaces itself while answering: the first request is held with kOne, and
        // the next one gets kTwo at once.
        ++boardCalls;
        answerBoard(kTwo);
        return RpcReply::held(RpcReply::ok(kOne));
    });
    const int before = boardCalls;
    auto first = loader->load();
    // The first request must have reached the server before the second load starts, or the second
    // could be the one that is held.
    ASSERT_TRUE(spinUntil([&] { return boardCalls == before + 1; }));
    EXPECT_TRUE(loader->running());
    const auto second = waitForTask(loader->load());
    EXPECT_TRUE(second.current);
    EXPECT_EQ(firstId(second), QStringLiteral("C"));
    EXPECT_TRUE(loader->running()) << "the first is still under way";
    server.http().releaseHeld();
    EXPECT_FALSE(waitForTask(std::move(first)).current) << "its answer came, but late";
    EXPECT_FALSE(loader->running());

    server.setRpc(QStringLiteral("tamsel_events_current"), [this](const FakeGameServer::RpcCall &) {
        ++boardCalls;
        return RpcReply::held(RpcReply::ok(kTwo));
    });
    const int beforeDrop = boardCalls;
    auto dropped = loader->load();
    // Dropping does not stop the request: the server still counts it below and its answer still
    // arrives. The load then finishes with current false.
    loader->invalidate();
    ASSERT_TRUE(spinUntil([&] { return boardCalls == beforeDrop + 1; }));
    server.http().releaseHeld();
    EXPECT_FALSE(waitForTask(std::move(dropped)).current);
}

TEST_F(CommunityBoardLoaderTest, StoredChoicesAreReadOnceAndAFailedReadFailsOnlyItsLoad)
{
    auto loader = makeLoader(link.get());
    readFails = true;
    const auto failed = waitForTask(loader->load());
    // current and board are separate answers: nothing overtook this load, so it is current
    // although it has no board. A caller has to look at both.
    EXPECT_TRUE(failed.current);
    EXPECT_FALSE(failed.board.has_value());
    EXPECT_EQ(boardCalls, 0) << "no request without the stored choices";

    readFails = false;
    EXPECT_TRUE(waitForTask(loader->load()).board.has_value());
    EXPECT_TRUE(waitForTask(loader->load()).board.has_value());
    // Three loads make two reads: the failed one and the first that worked. A failed read is tried
    // again, a good one is not. The two requests belong to the second and third loads.
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(boardCalls, 2);
}

TEST_F(CommunityBoardLoaderTest, AFailedRequestOrNoBoardInTheBuildIsAFailedLoad)
{
    failBoard();
    auto loader = makeLoader(link.get());
    const auto failed = waitForTask(loader->load());
    EXPECT_TRUE(failed.current);
    EXPECT_FALSE(failed.board.has_value());

    // Without a link, following the user and loading must both still work, and the load ends as a
    // current failure without reading the stored choices.
    auto none = makeLoader(nullptr);
    none->followUser();
    const auto nothing = waitForTask(none->load());
    EXPECT_TRUE(nothing.current);
    EXPECT_FALSE(nothing.board.has_value());
    EXPECT_EQ(reads, 1) << "only the loader with a board read";
}

TEST_F(CommunityBoardLoaderTest, AnotherUserDropsTheLoadUnderWay)
{
    auto loader = makeLoader(link.get());
    ASSERT_TRUE(waitForTask(loader->load()).board.has_value());
    // The sign-out needs a known identity to take away, or there would be no change of user to
    // report or to miss.
    ASSERT_TRUE(spinUntil([&] { return events->accountIdentity().has_value(); }));
    QSignalSpy users(loader.get(), &CommunityBoardLoader::userChanged);
    waitForTask(service->signOut());
    EXPECT_EQ(users.size(), 0) << "not followed yet";

    ASSERT_TRUE(waitForTask(loader->load()).board.has_value());
    ASSERT_TRUE(spinUntil([&] { return events->accountIdentity().has_value(); }));
    loader->followUser();
    server.setRpc(QStringLiteral("tamsel_events_current"), [this](const FakeGameServer::RpcCall &) {
        ++boardCalls;
        return RpcReply::held(RpcReply::ok(kTwo));
    });
    const int before = boardCalls;
    auto underWay = loader->load();
    // The sign-out has to come while the request is held at the server, so that the answer
    // released afterwards belongs to the user who has left.
    ASSERT_TRUE(spinUntil([&] { return boardCalls == before + 1; }));
    waitForTask(service->signOut());
    // At least one signal is required, not exactly one, so a sign-out reported in several steps
    // passes as well.
    EXPECT_GE(users.size(), 1);
    server.http().releaseHeld();
    EXPECT_FALSE(waitForTask(std::move(underWay)).current);
}
