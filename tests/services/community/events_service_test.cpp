/*
 * Runs the events board against a fake game server, through a real session service. A test first
 * sets the answer of a named RPC, then builds the service and the board with events(), and checks
 * the result, the payload sent and the lines logged. Failed loads and votes come back as empty
 * results with a debug line. The saved city, the country and the hidden and collapsed ids live in
 * preferences shared with the fixture.
 */
#include "services/community/events_service.h"

#include "support/log_capture.h"
#include "support/nakama_service_fixture.h"


namespace {

class EventsServiceTest : public NakamaServiceFixture {
public:
    // Builds the session service and then the board on top of it, each with a time limit of its
    // own. A second call replaces both, so a reference from an earlier call must not be used
    // afterwards.
    EventsService &events(std::chrono::milliseconds limit = std::chrono::seconds(15),
                          std::chrono::milliseconds requestTimeout = kLoopbackRequestLimit)
    {
        NakamaServiceOptions o = options();
        o.requestTimeout = requestTimeout;
        service = std::make_unique<NakamaService>(deviceIds, std::move(o));
        // The deleter does nothing because the fixture's service member keeps ownership; a normal
        // shared pointer would delete it a second time.
        m_events = std::make_unique<EventsService>(std::shared_ptr<NakamaService>(service.get(), [](auto *) {}),
                                                   preferences, limit);
        return *m_events;
    }
    // May be called again to change the answer, while the recorded payloads keep adding up. The
    // text is captured by value, as the handler runs after this method has returned.
    void answerBoard(const QString &json)
    {
        server.setRpc(QStringLiteral("tamsel_events_current"), [this, json](const FakeGameServer::RpcCall &call) {
            boardCalls.append(call.payload);
            return RpcReply::ok(json);
        });
    }

    QStringList boardCalls;
    std::unique_ptr<EventsService> m_events;
};

} // namespace

TEST_F(EventsServiceTest, LoadsTheBoardKeepingGoodItemsAndCountingTheRest)
{
    // Of five entries three are kept. The poll with one option and the bare 7 are rejected, while
    // the milestone passes without a payload. Kept items close up, so the milestone, third in the
    // answer, is at index 1.
    answerBoard(QStringLiteral(R"({"events":[
        {"kind":"poll","event_id":"p1","payload":{"question":"Q","options":["a","b"]}},
        {"kind":"poll","event_id":"p2","payload":{"question":"Q","options":["a"]}},
        {"kind":"milestone","event_id":"m1","starts_on":"2026-12-01"},
        7,
        {"kind":"local_partners","event_id":"l1","payload":{"places":[]}}
    ],"partners_available":true,"poll_unavailable":"true","extra":1})"));
    auto &board = events();
    const auto snapshot = waitForTask(board.load());
    ASSERT_TRUE(snapshot);
    ASSERT_EQ(snapshot->events.size(), 3);
    EXPECT_EQ(snapshot->events[0].eventId, QStringLiteral("p1"));
    EXPECT_EQ(snapshot->events[1].kind, QStringLiteral("milestone"));
    EXPECT_EQ(snapshot->events[2].kind, QStringLiteral("local_partners"));
    EXPECT_EQ(snapshot->rejected, 2);
    EXPECT_TRUE(snapshot->partnersAvailable);
    EXPECT_FALSE(snapshot->pollUnavailable) << "a string that reads true is not true";
    // With no city or country saved the payload is an empty object, not one with empty fields.
    EXPECT_EQ(boardCalls, QStringList{QStringLiteral("{}")});
}

TEST_F(EventsServiceTest, AnEmptyBoardIsASnapshotAndAMissingOneIsNone)
{
    answerBoard(QStringLiteral(R"({"events":[]})"));
    auto &board = events();
    const auto empty = waitForTask(board.load());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_EQ(empty->rejected, 0);

    // A missing list and an object in its place both give no snapshot, which callers can tell from
    // an empty board. The server did answer, so no failed load is logged, unlike a refusal or a
    // timeout.
    for (const QString &answer : {QStringLiteral(R"({})"), QStringLiteral(R"({"events":{}})")}) {
        answerBoard(answer);
        LogCapture log(LogCapture::withDebug);
        EXPECT_FALSE(waitForTask(board.load()));
        EXPECT_TRUE(log.linesWith(QStringLiteral("Events load failed")).isEmpty());
    }
}

TEST_F(EventsServiceTest, SendsTheSavedCityAndCountry)
{
    answerBoard(QStringLiteral(R"({"events":[]})"));
    auto &board = events();
    board.saveCity(QStringLiteral("  Ghent  "));
    // Set directly under its key, since the board is only asked to read it here. The city was
    // saved with spaces around it and must be sent trimmed.
    preferences->setString(QString::fromLatin1(EventsService::kCountryKey), QStringLiteral("BE"));
    EXPECT_EQ(board.savedCity(), QStringLiteral("Ghent"));
    waitForTask(board.load());
    ASSERT_EQ(boardCalls.size(), 1);
    // Compared as parsed JSON, so key order and spacing in the payload do not matter.
    EXPECT_EQ(Json::parse(boardCalls[0].toStdString()), (Json{{"city", "Ghent"}, {"country", "BE"}}));

    // A blank city is a removal and takes the country with it, so no country is left that belonged
    // to a city since cleared.
    board.saveCity(QStringLiteral("   "));
    EXPECT_FALSE(board.savedCity());
    EXPECT_FALSE(board.savedCountry());
    EXPECT_FALSE(preferences->contains(QString::fromLatin1(EventsService::kCityKey)));
}

TEST_F(EventsServiceTest, FailuresBecomeNoneWithOneDebugLine)
{
    struct Case {
        const char *name;
        std::function<void()> arrange;
        // The board's own limit. At 200 ms against a request timeout of 400 ms, the stalled answer
        // is given up by the board first, which is why the logged text is the board's and not the
        // request's.
        std::chrono::milliseconds limit;
        QString line;
    };
    const std::vector<Case> cases = {
        {"server refusal",
         [this] { server.setRpc(QStringLiteral("tamsel_events_current"),
                                [](const auto &) { return RpcReply::error(13, QStringLiteral("boom")); }); },
         std::chrono::seconds(15), QStringLiteral("Events load failed: ")},
        {"time limit",
         [this] { server.setRpc(QStringLiteral("tamsel_events_current"), [](const auto &) { return RpcReply::stalled(); }); },
         std::chrono::milliseconds(200), QStringLiteral("Events load failed: The operation did not finish in time.")},
    };
    for (const auto &c : cases) {
        c.arrange();
        // The session service's own request limit is longer than the board's.
        auto &board = events(c.limit, std::chrono::milliseconds(400));
        LogCapture log(LogCapture::withDebug);
        EXPECT_FALSE(waitForTask(board.load())) << c.name;
        // A later call of the same length ends after the first one's request
        // has ended too, so nothing of it is still waiting when the service goes.
        EXPECT_TRUE(failureOf(service->rpc(QStringLiteral("tamsel_events_current"))));
        const QStringList lines = log.linesWith(QStringLiteral("Events load failed"));
        ASSERT_EQ(lines.size(), 1) << c.name;
        EXPECT_TRUE(lines[0].startsWith(c.line)) << c.name << ": " << lines[0].toStdString();
    }
}

TEST_F(EventsServiceTest, VotesOnceAndReturnsTheAnswerUnchecked)
{
    QStringList votes;
    server.setRpc(QStringLiteral("tamsel_poll_vote"), [&votes](const FakeGameServer::RpcCall &call) {
        votes.append(call.payload);
        return RpcReply::ok(QStringLiteral(R"({"poll_id":"p1","your_vote":1,"anything":true})"));
    });
    auto &board = events();
    const auto answer = waitForTask(board.vote(QStringLiteral("p1"), 1));
    ASSERT_TRUE(answer);
    // The field is unknown to the board and still arrives, so whoever uses the answer has to check
    // its content.
    EXPECT_EQ((*answer)["anything"], true);
    ASSERT_EQ(votes.size(), 1);
    EXPECT_EQ(Json::parse(votes[0].toStdString()), (Json{{"poll_id", "p1"}, {"option_index", 1}}));

    // Replaces the first handler, so the refused vote is not added to the recorded ones. A refusal
    // gives an empty result and one debug line; it does not throw to the caller.
    server.setRpc(QStringLiteral("tamsel_poll_vote"),
                  [](const auto &) { return RpcReply::error(9, QStringLiteral("already voted")); });
    LogCapture log(LogCapture::withDebug);
    EXPECT_FALSE(waitForTask(board.vote(QStringLiteral("p1"), 0)));
    const QStringList lines = log.linesWith(QStringLiteral("Poll vote failed"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Poll vote failed: ")));
}

TEST_F(EventsServiceTest, HiddenAndCollapsedIdsAreKeptSortedOnce)
{
    auto &board = events();
    // An empty id is ignored and does not even create the key.
    board.setDismissed(QString(), true);
    EXPECT_FALSE(preferences->contains(QString::fromLatin1(EventsService::kDismissedKey)));
    board.setDismissed(QStringLiteral("b"), true);
    board.setDismissed(QStringLiteral("a"), true);
    board.setDismissed(QStringLiteral("a"), true);
    // Read from preferences to see the stored form: b, a, a went in, and a, b is kept, sorted and
    // without the repeat.
    EXPECT_EQ(preferences->getStringList(QString::fromLatin1(EventsService::kDismissedKey)),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    board.setDismissed(QStringLiteral("b"), false);
    EXPECT_EQ(board.dismissedEventIds(), QSet<QString>{QStringLiteral("a")});

    // Collapsed ids have a list of their own: adding "p1" there leaves the hidden "a" as it was.
    board.setCollapsed(QStringLiteral("p1"), true);
    EXPECT_EQ(board.collapsedEventIds(), QSet<QString>{QStringLiteral("p1")});
    EXPECT_TRUE(board.dismissedEventIds().contains(QStringLiteral("a")));
}

TEST_F(EventsServiceTest, AccountIdentityIsTheCurrentSessionsUser)
{
    answerBoard(QStringLiteral(R"({"events":[]})"));
    auto &board = events();
    EXPECT_FALSE(board.accountIdentity());
    // Loading is what brings about a session here; before it there is none, and so no identity to
    // report.
    waitForTask(board.load());
    ASSERT_TRUE(service->currentSession());
    EXPECT_EQ(board.accountIdentity(), service->currentSession()->userId);
}
