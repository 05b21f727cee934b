/*
 * Opens realtime sockets with tokens from guest sessions and takes relay matches through them:
 * create, join, send, leave and close, with refusals in between. The fixture makes a connection
 * for a player and counts its end and error callbacks. The tests await each request and then spin
 * the event loop, since signals and callbacks may arrive later than the request's own answer. One
 * test needs no server and checks only how the socket address is built.
 */
#include "room_test_support.h"

#include "services/backend/nakama_service.h"

namespace {

// Both counters are shared by every connection a test makes, so an expected total covers all of
// them.
class RealtimeConnectionTest : public RoomServerFixture {
public:
    // A connection for a fresh player's session, with its callbacks counted.
    std::shared_ptr<NakamaRealtimeConnection> connectPlayer(RoomPlayer &player, QString token = {})
    {
        const BackendSession session = waitForTask(player.session->ensureGuestSession());
        NakamaRealtimeConnectArgs args;
        args.endpoint = QUrl(server.endpoint());
        // A given token replaces the session's own, which is fetched in either case. An empty one
        // means the default, so a test cannot send an empty token through here.
        args.token = token.isEmpty() ? session.token : token;
        args.onDone = [this] { ++done; };
        args.onError = [this](const QString &) { ++errors; };
        // Returns before the socket is known to be open; a refusal shows up later, in the first
        // request and in the callbacks.
        return connectHeroicLabsRealtime(std::move(args));
    }
    int done = 0;
    int errors = 0;
};

} // namespace

TEST(RealtimeSocketAddress, DerivedFromTheGameServerEndpoint)
{
    struct Case {
        const char *endpoint;
        const char *socket;
    };
    // A port in the endpoint is kept. Without one, https gets 443 and plain http gets 7350, not
    // the usual 80; a trailing slash leaves no trace in the path.
    const std::vector<Case> cases = {
        {"https://game.example.org", "wss://game.example.org:443/ws"},
        {"https://game.example.org:8443/", "wss://game.example.org:8443/ws"},
        {"http://127.0.0.1", "ws://127.0.0.1:7350/ws"},
        {"http://127.0.0.1:9000", "ws://127.0.0.1:9000/ws"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(nakamaRealtimeSocketUrl(QUrl(QString::fromLatin1(c.endpoint))).toString(), QString::fromLatin1(c.socket));
}

TEST_F(RealtimeConnectionTest, EachConnectionTakesAKeyOfItsOwnAndAMatchGoesBothWays)
{
    RoomPlayer &alice = addPlayer();
    RoomPlayer &bob = addPlayer();
    const int firstKey = nakamaRealtimeNextClientKeyNumber();
    auto first = connectPlayer(alice);
    auto second = connectPlayer(bob);
    // Reading the number does not use it up: a read that did would make this firstKey + 3.
    EXPECT_EQ(nakamaRealtimeNextClientKeyNumber(), firstKey + 2);

    const NakamaRelayMatch created = waitForTask(first->createMatch());
    EXPECT_FALSE(created.authoritative);
    EXPECT_EQ(created.presenceCount, 0);
    EXPECT_FALSE(created.selfSessionId.isEmpty());
    const NakamaRelayMatch joined = waitForTask(second->joinMatch(created.matchId));
    EXPECT_EQ(joined.matchId, created.matchId);
    // The count leaves out the member who asks: the creator sees 0, and the second to arrive sees
    // 1.
    EXPECT_EQ(joined.presenceCount, 1);

    QList<NakamaRelayData> received;
    QObject::connect(second.get(), &NakamaRealtimeConnection::matchData,
                     [&](const NakamaRelayData &data) { received.append(data); });
    QList<NakamaRelayPresenceChange> changes;
    QObject::connect(first.get(), &NakamaRealtimeConnection::matchPresence,
                     [&](const NakamaRelayPresenceChange &change) { changes.append(change); });
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end.
    waitForTask(first->sendMatchData(QByteArray("\x00\x01{}", 4), created.matchId, 1));
    ASSERT_TRUE(spinUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0].data, QByteArray("\x00\x01{}", 4));
    EXPECT_EQ(received[0].opCode, 1);
    EXPECT_EQ(received[0].senderSessionId, created.selfSessionId);

    waitForTask(second->leaveMatch(created.matchId));
    // Presence changes can also report joins, so the wait is for one that names a leaver.
    ASSERT_TRUE(spinUntil([&] { return !changes.isEmpty() && !changes.last().leaves.isEmpty(); }));
    EXPECT_EQ(changes.last().leaves, QStringList{joined.selfSessionId});

    // A data event whose sender names no session keeps it empty.
    QList<NakamaRelayData> anonymous;
    QObject::connect(first.get(), &NakamaRealtimeConnection::matchData,
                     [&](const NakamaRelayData &data) { anonymous.append(data); });
    realtime.injectData(created.matchId, "x", 1, FakeRealtimeServer::Member{});
    ASSERT_TRUE(spinUntil([&] { return anonymous.size() == 1; }));
    EXPECT_TRUE(anonymous[0].senderSessionId.isEmpty());

    waitForTask(first->close());
    waitForTask(second->close());
    EXPECT_TRUE(spinUntil([&] { return done == 2; }));
    EXPECT_EQ(errors, 0);
}

TEST_F(RealtimeConnectionTest, ServerRefusalsReachTheCaller)
{
    RoomPlayer &alice = addPlayer();
    auto connection = connectPlayer(alice);
    try {
        waitForTask(connection->joinMatch(QStringLiteral("00000000-0000-0000-0000-000000000000.")));
        FAIL() << "joined an unknown match";
    } catch (const NakamaRealtimeError &error) {
        EXPECT_EQ(error.code(), 4);
        EXPECT_STREQ(error.what(), "Match not found");
    }

    // A refused token never opens: the error and the end arrive and requests
    // fail, from the answer alone: the server never closes the connection.
    auto refused = connectPlayer(alice, QStringLiteral("abc.def.ghi"));
    EXPECT_TRUE(failureOf(refused->createMatch()));
    EXPECT_TRUE(spinUntil([&] { return errors >= 1 && done >= 1; }));
    EXPECT_EQ(realtime.refusedUpgrades(), 1);
    const auto upgrades = server.requestsTo(QStringLiteral("/ws"));
    ASSERT_FALSE(upgrades.isEmpty());
    EXPECT_EQ(upgrades.last().query().queryItemValue(QStringLiteral("format")), QStringLiteral("json"));
}

// Nakama 3.18's socket checks a token's signature and expiry, not whether its
// session was logged out: a logged-out token still opens, an expired one not.
TEST_F(RealtimeConnectionTest, ALoggedOutTokenStillOpensAndAnExpiredOneDoesNot)
{
    RoomPlayer &alice = addPlayer();
    const BackendSession session = waitForTask(alice.session->ensureGuestSession());
    NakamaClientConfig config;
    config.baseUrl = QUrl(server.endpoint());
    config.serverKey = server.serverKey().toLatin1();
    NakamaClient other(config);
    waitForTask(other.logout(session));
    const QString tid = QString::fromStdString(decodeTokenClaims(session.token)->at("tid").get<std::string>());
    // Without this check, a logout that had no effect would let the next part pass for the wrong
    // reason.
    ASSERT_TRUE(server.isRevoked(tid));

    auto loggedOut = connectPlayer(alice, session.token);
    const NakamaRelayMatch created = waitForTask(loggedOut->createMatch());
    EXPECT_FALSE(created.matchId.isEmpty());
    EXPECT_EQ(realtime.refusedUpgrades(), 0);
    waitForTask(loggedOut->close());

    // One second past the token's lifetime. The old token is passed by hand below, because
    // connectPlayer() would otherwise use whatever session the player has by then.
    clock->advance(std::chrono::seconds(server.accessLifetime + 1));
    auto expired = connectPlayer(alice, session.token);
    EXPECT_TRUE(failureOf(expired->createMatch()));
    EXPECT_TRUE(spinUntil([&] { return realtime.refusedUpgrades() == 1; }));
}
