/*
 * Runs the backend service against a loopback fake game server and checks what it sends, stores
 * and throws. A typical test puts an envelope in storage or leaves it empty, calls start(), awaits
 * one service call, and then compares the requests the server recorded with the stored envelope
 * and the current session. The recorded requests, storage, clock and queued faults are shared by
 * the steps of a test, so the table-driven ones reset what the last case left behind. Order
 * matters throughout: faults and reply handlers go in before the call they affect, and the request
 * log is cleared after set-up so that the counts cover just the call under test.
 */
#include "services/backend/nakama_service.h"

#include "support/fixed_day_clock.h"
#include "support/nakama_service_fixture.h"
#include "support/test_util.h"

using NakamaServiceTest = NakamaServiceFixture;

// ---------------------------------------------------------------- restore and guest

TEST_F(NakamaServiceTest, FirstRunAuthenticatesAGuestAndStoresTheEnvelope)
{
    // Nothing is stored yet, so ensureGuestSession has no session to restore and has to
    // authenticate by device.
    start();
    const BackendSession session = waitForTask(service->ensureGuestSession());

    ASSERT_EQ(deviceAuths(), 1);
    const RecordedRequest auth = server.requestsTo(FakeGameServer::pathOf(Route::DeviceAuth)).first();
    EXPECT_EQ(auth.query().queryItemValue(QStringLiteral("create")), QStringLiteral("true"));
    // The body is parsed before comparing, so its spacing is free, while the stored envelope
    // further down is compared as raw text.
    EXPECT_EQ(Json::parse(auth.body.toStdString()),
              Json({{"id", installDeviceId().toStdString()}, {"vars", {{"identity", "guest"}}}}));
    // Ties the session to the device id that was sent: the server must have registered that device
    // for the very user the session names.
    EXPECT_EQ(server.userOfDevice(installDeviceId()), session.userId);

    // Exactly three members, in this order.
    EXPECT_EQ(storage.value(kEnvelope),
              QStringLiteral(R"({"token":"%1","refresh_token":"%2","identity":"guest"})")
                  .arg(session.token, session.refreshToken));
    ASSERT_TRUE(service->currentSession());
    EXPECT_EQ(service->currentSession()->userId, session.userId);
    EXPECT_EQ(spy->count(), 1);
}

TEST_F(NakamaServiceTest, SecondRunRestoresWithoutAuthenticating)
{
    start();
    const BackendSession first = waitForTask(service->ensureGuestSession());
    // Drops the first run's traffic, so that the empty log below speaks for the second run alone.
    server.http().clearRequests();

    // A second start over the same storage stands for the next run of the app. The envelope is the
    // source of the session here: user, token and identity all come back without a request.
    start();
    const BackendSession restored = waitForTask(service->ensureGuestSession());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(restored.userId, first.userId);
    EXPECT_EQ(restored.token, first.token);
    EXPECT_EQ(service->identity(), SessionIdentity::guest);
}

// The two cases sit one second on either side of the 120 second limit: 119 seconds left leads to a
// refresh, 121 does not. Exactly 120 is not pinned down here.
TEST_F(NakamaServiceTest, RefreshesOnlyASessionThatExpiresWithinTwoMinutes)
{
    struct Case {
        qint64 secondsLeft;
        bool refreshed;
    };
    for (const Case c : {Case{119, true}, Case{121, false}}) {
        SCOPED_TRACE(c.secondsLeft);
        server.http().clearRequests();
        // A new user for each case, so a session left over from the previous case could not pass
        // the user check below.
        const QString user = server.addUser();
        const auto tokens = mintFor(user, c.secondsLeft);
        storeEnvelope(tokens, QStringLiteral("guest"));
        start();
        const BackendSession session = waitForTask(service->ensureGuestSession());
        EXPECT_EQ(refreshes(), c.refreshed ? 1 : 0);
        EXPECT_EQ(deviceAuths(), 0);
        EXPECT_EQ(session.userId, user);
        // Compares two booleans: after a refresh the token must differ from the stored one, and
        // without a refresh it must be the same.
        EXPECT_EQ(session.token == tokens.token, !c.refreshed);
        // Holds in both cases, because a renewed token has to be written back. A renewal kept in
        // memory alone would leave the old token in the envelope and fail here.
        EXPECT_EQ(QString::fromStdString(envelope()["token"].get<std::string>()), session.token);
    }
}

// What happens once the refresh token itself has expired depends on the stored identity. A guest,
// and also an envelope marked "unknown", can be replaced by a device sign-in, but an account needs
// its user to sign in again.
TEST_F(NakamaServiceTest, ExpiredRefreshTokenOfAGuestMakesANewGuestButOfAnAccountFails)
{
    struct Case {
        // The identity written into the envelope, and whether a separate guest device id is in the
        // preferences when the service starts.
        const char *identity;
        bool guestDeviceStored;
    };
    const Case cases[] = {{"guest", false}, {"guest", true}, {"unknown", false}, {"account", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.identity) + (c.guestDeviceStored ? " with guest device" : ""));
        server.http().clearRequests();
        // Removes the id set by an earlier case. Otherwise the "unknown" case would sign in with
        // the stored guest device instead of the install id it expects.
        preferences->remove(kGuestDevice);
        if (c.guestDeviceStored)
            preferences->setString(kGuestDevice, QStringLiteral("guest-stored-device-id-0123456789"));
        const QString user = server.addUser();
        // The access token has 10 seconds and the refresh token 20, so the 30 second step of the
        // clock below puts both past their end before the service starts.
        const auto tokens = mintFor(user, 10, 20);
        storeEnvelope(tokens, QString::fromLatin1(c.identity));
        clock->advance(std::chrono::seconds(30));
        start();
        const auto failure = failureOf(service->ensureGuestSession());
        if (QLatin1String(c.identity) == QLatin1String("account")) {
            EXPECT_TRUE(failsWith<NakamaSessionExpiredException>(failure)) << describe(failure).toStdString();
            EXPECT_EQ(deviceAuths(), 0);
            // The session is not usable, yet the envelope stays in storage: the failure must not
            // erase the record that an account was signed in.
            EXPECT_FALSE(service->currentSession());
            EXPECT_EQ(envelope()["token"], tokens.token.toStdString()); // left in place
            continue;
        }
        EXPECT_FALSE(failure) << describe(failure).toStdString();
        ASSERT_EQ(deviceAuths(), 1);
        // A stored guest device id takes precedence over the install id. With none stored the
        // install id is used.
        const QString expectedDevice =
            c.guestDeviceStored ? QStringLiteral("guest-stored-device-id-0123456789") : installDeviceId();
        const Json body = Json::parse(server.requestsTo(FakeGameServer::pathOf(Route::DeviceAuth)).first().body.toStdString());
        EXPECT_EQ(body["id"], expectedDevice.toStdString());
        EXPECT_EQ(envelope()["identity"], "guest");
    }
}

// A failure to reach the server proves nothing about the session, so just the explicit refusal
// counts as expired. In all four cases the account envelope survives and no guest takes its place.
TEST_F(NakamaServiceTest, RefreshThatFailsOnTheWayKeepsAnAccountSignedIn)
{
    struct Case {
        const char *name;
        Fault fault;
        // True where the failure must be NakamaSessionExpiredException, and false where it must be
        // some other exception.
        bool expired;
    };
    const Case cases[] = {
        {"connection dropped", Fault::drop(), false},
        {"server unavailable", Fault::fail(503, 14, QStringLiteral("unavailable")), false},
        {"bad gateway page", Fault::rawReply(LoopbackHttpServer::text(502, "<html>Bad Gateway</html>", "text/html")), false},
        {"server refused", Fault::refuse(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.http().clearRequests();
        // Sixty seconds left is inside the two-minute limit, so ensureGuestSession has to refresh
        // and runs into the fault.
        const auto tokens = mintFor(server.addUser(), 60);
        storeEnvelope(tokens, QStringLiteral("account"));
        // Two faults are queued per case, but a request that got an answer may use up just one.
        // The leftover has to go, or the next case would meet the wrong fault first.
        server.clearFaults();
        // Qt sends a request again once when the connection closed before any answer.
        server.pushFault(Route::Refresh, c.fault);
        server.pushFault(Route::Refresh, c.fault);
        start();
        const auto failure = failureOf(service->ensureGuestSession());
        ASSERT_TRUE(failure);
        // Checked in both directions: a dropped connection reported as an expired sign-in fails
        // just as a refusal reported as something else does.
        EXPECT_EQ(failsWith<NakamaSessionExpiredException>(failure), c.expired) << describe(failure).toStdString();
        EXPECT_EQ(deviceAuths(), 0);
        EXPECT_EQ(envelope()["token"], tokens.token.toStdString());
        EXPECT_EQ(envelope()["identity"], "account");
    }
}

TEST_F(NakamaServiceTest, StalledRefreshRunsIntoTheRequestDeadline)
{
    // With 60 seconds left the refresh is due at once, and an account is used so that no device
    // sign-in can stand in for it.
    const auto tokens = mintFor(server.addUser(), 60);
    storeEnvelope(tokens, QStringLiteral("account"));
    server.pushFault(Route::Refresh, Fault::stall());
    // A deadline shorter than any trip to the server, on a clock that stands
    // still until the server holds the stalled refresh: only then may it pass.
    auto deadlines = std::make_shared<FixedDayClock>();
    // Must come before the service is built and called, because a 1 ms deadline on a running clock
    // could pass before the request reached the server.
    deadlines->hold();
    auto o = options();
    o.requestTimeout = std::chrono::milliseconds(1);
    o.deadlineClock = deadlines;
    // Built directly instead of through start(), since this service needs its own timeout and
    // deadline clock.
    service = std::make_unique<NakamaService>(deviceIds, o);
    Completion<BackendSession> first;
    // Starts the call without waiting for it, which leaves the test free to watch the server while
    // the refresh hangs.
    completeFrom<BackendSession>(service->ensureGuestSession(), first);
    ASSERT_TRUE(spinUntil([this] { return refreshes() == 1; }));
    // Has to be checked before release(): with the deadline clock held, a call that is already
    // done would have measured its timeout on some other clock.
    EXPECT_FALSE(first.isDone()) << "the deadline runs on the session's clock";
    deadlines->release();
    const auto failure = failureOf(first.wait());
    // Rethrown to read the kind, since a timeout and other transport failures share the type
    // HttpError.
    try {
        std::rethrow_exception(failure);
    } catch (const HttpError &e) {
        EXPECT_EQ(e.kind(), HttpError::Kind::Timeout);
    } catch (...) {
        ADD_FAILURE() << describe(failure).toStdString();
    }
    // A later call is not stuck behind the stalled one; held time lets it
    // take as long as the machine needs.
    deadlines->hold();
    const auto second = failureOf(service->ensureGuestSession());
    EXPECT_FALSE(second) << describe(second).toStdString();
    // One stalled refresh plus one that was answered. A second call that had joined the stalled
    // one would leave this at 1.
    EXPECT_EQ(refreshes(), 2);
}

// Callers that arrive while a sign-in is running must join it. Separate sign-ins could each store
// a session and overwrite one another.
TEST_F(NakamaServiceTest, ConcurrentCallersShareOneAuthentication)
{
    start();
    // QCoro tasks start running when they are called, so all three calls are under way before the
    // first is awaited.
    auto a = service->ensureGuestSession();
    auto b = service->ensureGuestSession();
    auto c = service->ensureGuestSession();
    const BackendSession first = waitForTask(std::move(a));
    EXPECT_EQ(waitForTask(std::move(b)).token, first.token);
    EXPECT_EQ(waitForTask(std::move(c)).token, first.token);
    EXPECT_EQ(deviceAuths(), 1);
    // Counts storage writes as well, because callers could share the request and still each save
    // its result.
    EXPECT_EQ(storage.calls.count(QStringLiteral("write ") + kEnvelope), 1);
}

// A refresh answer is accepted only for the user who was stored. One that names somebody else is
// not adopted, and the session it carries is logged out at the server so that it does not stay
// open there.
TEST_F(NakamaServiceTest, RefreshAnsweredForAnotherUserIsRevokedAndRefused)
{
    const QString user = server.addUser();
    storeEnvelope(mintFor(user, 60), QStringLiteral("guest"));
    const QString stranger = server.addUser(QStringLiteral("stranger"));
    // The refresh itself succeeds. What is wrong is the user in the new tokens, so nothing but a
    // comparison of user ids can catch it.
    server.pushFault(Route::Refresh, Fault::answerForUser(stranger));
    start();
    const auto failure = failureOf(service->ensureGuestSession());
    EXPECT_TRUE(failsWith<NakamaSessionChangedException>(failure)) << describe(failure).toStdString();
    EXPECT_FALSE(service->currentSession());
    // Waits, because the logout may reach the server after the caller has already seen the
    // failure.
    ASSERT_TRUE(spinUntil([&] { return logouts() == 1; }));
    const RecordedRequest logout = server.requestsTo(FakeGameServer::pathOf(Route::Logout)).first();
    const Json body = Json::parse(logout.body.toStdString());
    // The uid claim shows whose token was revoked: it has to be the stranger's, not that of the
    // user in the envelope.
    EXPECT_EQ(decodeTokenClaims(QString::fromStdString(body["token"].get<std::string>()))->at("uid"),
              stranger.toStdString());
}

// ---------------------------------------------------------------- RPC

TEST_F(NakamaServiceTest, RpcSendsThePayloadAsAJsonString)
{
    start();
    // No session was asked for first, so rpc() signs in by itself. With no payload given it sends
    // an empty object, which echo returns.
    EXPECT_EQ(waitForTask(service->rpc(QStringLiteral("echo"))), Json::object());
    EXPECT_EQ(waitForTask(service->rpc(QStringLiteral("echo"), Json{{"a", 1}})), Json({{"a", 1}}));
    // Text from outside may hold a lone surrogate that an answer kept: it goes back as its escape.
    const Json lone = {{"t", "\xED\xA0\x80"}};
    EXPECT_EQ(waitForTask(service->rpc(QStringLiteral("echo"), lone)), lone);
    const auto calls = server.requestsTo(QStringLiteral("/v2/rpc/echo"));
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].body, R"("{}")");
    // The payload is encoded twice: first to the text {"a":1}, then as a JSON string, which puts a
    // backslash before each inner quote.
    EXPECT_EQ(calls[1].body, R"("{\"a\":1}")");
    EXPECT_EQ(calls[2].body, R"("{\"t\":\"\\ud800\"}")");
    EXPECT_EQ(calls[0].header("Authorization"), "Bearer " + service->currentSession()->token.toUtf8());
}

// A payload has to be a JSON object. An array, null, cut-off JSON and an empty payload all give
// the same protocol error, which names the RPC that was called.
TEST_F(NakamaServiceTest, RpcAnswersThatAreNotObjectsAreRefused)
{
    struct Case {
        RpcReply reply;
        QString message;
    };
    const Case cases[] = {
        {RpcReply::ok(QStringLiteral("[]")), QStringLiteral("shape returned an invalid response.")},
        {RpcReply::ok(QStringLiteral("null")), QStringLiteral("shape returned an invalid response.")},
        {RpcReply::ok(QStringLiteral("{")), QStringLiteral("shape returned an invalid response.")},
        // A function that returns nothing: the server answers {"payload":""}.
        {RpcReply::empty(), QStringLiteral("shape returned an invalid response.")},
    };
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        server.setRpc(QStringLiteral("shape"), [c](const auto &) { return c.reply; });
        const auto failure = failureOf(service->rpc(QStringLiteral("shape")));
        EXPECT_TRUE(failsWith<NakamaProtocolException>(failure, c.message)) << describe(failure).toStdString();
    }
    // Four cases and four requests: a malformed answer is final and is not asked for again.
    EXPECT_EQ(server.requestsTo(FakeGameServer::pathOf(Route::Rpc) + QStringLiteral("shape")).size(), 4);

    // An answer with no payload member at all.
    server.pushFault(Route::Rpc, Fault::rawReply(LoopbackHttpServer::json(200, "{}")));
    // A missing payload member has a message of its own, "returned no response", unlike a payload
    // that is there but unusable.
    const auto failure = failureOf(service->rpc(QStringLiteral("shape")));
    EXPECT_TRUE(failsWith<NakamaProtocolException>(failure, QStringLiteral("shape returned no response.")))
        << describe(failure).toStdString();
}

TEST_F(NakamaServiceTest, DeletedAccountDropsTheSessionAndTheNextCallStartsAFreshGuest)
{
    start();
    const BackendSession dead = waitForTask(service->ensureGuestSession());
    // The user goes away at the server while the client still holds tokens that look valid by its
    // own clock, so the loss shows up only when a call is refused.
    server.removeUser(dead.userId); // as the server's account deletion leaves it
    spy->clear();

    // RPC 401, refresh 401, re-authentication without create 404.
    const auto failure = failureOf(service->rpc(QStringLiteral("echo")));
    EXPECT_TRUE(failsWith<PlatformRpcException>(failure)) << describe(failure).toStdString();
    // The type was checked just above, so this block only reads the code and message, and the
    // empty catch-all hides nothing new.
    try {
        std::rethrow_exception(failure);
    } catch (const PlatformRpcException &e) {
        EXPECT_EQ(e.code(), 5);
        EXPECT_EQ(e.message(), QStringLiteral("User account not found."));
    } catch (...) {
    }
    const RecordedRequest reauth = server.requestsTo(FakeGameServer::pathOf(Route::DeviceAuth)).last();
    // With create=true the server would make a new user for this device, and the call would go
    // through as somebody else. With false, the deleted user surfaces as an error.
    EXPECT_EQ(reauth.query().queryItemValue(QStringLiteral("create")), QStringLiteral("false"));
    EXPECT_FALSE(service->currentSession());
    EXPECT_FALSE(storage.value(kEnvelope));
    // Counted since spy->clear(): losing the session is signalled once, although three requests
    // failed on the way.
    EXPECT_EQ(spy->count(), 1);

    // With session and envelope gone, the next call begins like a first run and gets a user that
    // differs from the deleted one.
    const Json answer = waitForTask(service->rpc(QStringLiteral("echo"), Json({{"n", 1}})));
    EXPECT_EQ(answer, Json({{"n", 1}}));
    ASSERT_TRUE(service->currentSession());
    EXPECT_NE(service->currentSession()->userId, dead.userId);
    EXPECT_EQ(envelope()["identity"], "guest");
}

// A 60 second token is inside the two-minute limit from the moment it is issued, so a refresh is
// due ahead of each call. That has to work without a new sign-in and without the server refusing a
// call.
TEST_F(NakamaServiceTest, DefaultSixtySecondAccessTokensRefreshBeforeEveryCall)
{
    server.accessLifetime = 60; // Nakama's default session.token_expiry_sec
    start();
    const BackendSession first = waitForTask(service->ensureGuestSession());
    // The tid claim names the session at the server and outlives a refresh. An unchanged tid shows
    // that the session was renewed and not replaced.
    const auto tidOf = [](const QString &token) { return decodeTokenClaims(token)->at("tid").get<std::string>(); };
    for (int call = 1; call <= 3; ++call) {
        SCOPED_TRACE(call);
        clock->advance(std::chrono::seconds(61)); // the last access token has expired
        const Json answer = waitForTask(service->rpc(QStringLiteral("echo"), Json({{"call", call}})));
        EXPECT_EQ(answer, Json({{"call", call}}));
        // The log is not cleared inside the loop, so the count grows by one per call: 1, 2, 3.
        EXPECT_EQ(refreshes(), call);
        EXPECT_EQ(tidOf(service->currentSession()->token), tidOf(first.token));
    }
    EXPECT_EQ(deviceAuths(), 1);
    // One request per call. Had the service sent the expired token first and refreshed after the
    // refusal, there would be six.
    EXPECT_EQ(rpcCalls(QStringLiteral("echo")), 3); // never refused first
}

TEST_F(NakamaServiceTest, RpcRefreshesAndRetriesOnceOnCode16)
{
    // A refresh keeps the session id, so a 16 right after it means the id
    // itself is refused: the guest authenticates again and tries once more.
    struct Case {
        const char *name;
        QList<RpcReply> replies;
        // The counts follow the recovery steps. For "16 twice then an answer": call, 16, refresh,
        // call, 16, device sign-in, call, answer, which makes 3 calls, 1 refresh and 1 sign-in.
        // Codes other than 16 end the call where they occur.
        int expectedCalls;
        int expectedRefreshes;
        int expectedDeviceAuths;
        // Empty when the call must succeed in the end, otherwise the code of the last error, which
        // is the one the caller gets.
        std::optional<int> failureCode;
        // Left empty where the message is not checked.
        QString failureMessage;
    };
    const RpcReply ok = RpcReply::ok(QStringLiteral(R"({"ok":true})"));
    const Case cases[] = {
        {"16 then an answer", {RpcReply::error(16, QStringLiteral("Auth token invalid")), ok}, 2, 1, 0, std::nullopt, {}},
        {"16 twice then an answer", {RpcReply::error(16, QStringLiteral("first")), RpcReply::error(16, QStringLiteral("second")), ok},
         3, 1, 1, std::nullopt, {}},
        {"16 three times",
         {RpcReply::error(16, QStringLiteral("first")), RpcReply::error(16, QStringLiteral("second")),
          RpcReply::error(16, QStringLiteral("third"))},
         3, 1, 1, 16, QStringLiteral("third")},
        {"16 then 5", {RpcReply::error(16, QStringLiteral("first")), RpcReply::error(5, QStringLiteral("gone"))}, 2, 1, 0, 5,
         QStringLiteral("gone")},
        {"5 at once", {RpcReply::error(5, QStringLiteral("RPC function not found"))}, 1, 0, 0, 5, {}},
        {"14 at once", {RpcReply::error(14, QStringLiteral(R"({"cause":"idp_unavailable"})"))}, 1, 0, 0, 14, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the previous case's session, so each case starts from a newly signed-in guest.
        storage.clear();
        start();
        // Signs in before the logs are cleared, which keeps this device sign-in and its storage
        // write out of the counts below.
        waitForTask(service->ensureGuestSession());
        server.http().clearRequests();
        storage.calls.clear();
        // Shared through a pointer because the handler's copy of its captures is const, and each
        // call has to take one reply off the same list. The list holds exactly as many replies as
        // there are expected calls.
        auto replies = std::make_shared<QList<RpcReply>>(c.replies);
        server.setRpc(QStringLiteral("flaky"), [replies](const auto &) { return replies->takeFirst(); });

        const auto failure = failureOf(service->rpc(QStringLiteral("flaky")));
        EXPECT_EQ(rpcCalls(QStringLiteral("flaky")), c.expectedCalls);
        EXPECT_EQ(refreshes(), c.expectedRefreshes);
        EXPECT_EQ(deviceAuths(), c.expectedDeviceAuths);
        // One write for each renewal and each new sign-in, so no set of tokens goes unsaved and
        // none is saved twice.
        EXPECT_EQ(storage.calls.count(QStringLiteral("write ") + kEnvelope), c.expectedRefreshes + c.expectedDeviceAuths);
        if (!c.failureCode) {
            EXPECT_FALSE(failure) << describe(failure).toStdString();
            continue;
        }
        try {
            std::rethrow_exception(failure);
        } catch (const PlatformRpcException &e) {
            EXPECT_EQ(e.code(), *c.failureCode);
            if (!c.failureMessage.isEmpty()) {
                EXPECT_EQ(e.message(), c.failureMessage);
            }
        } catch (...) {
            ADD_FAILURE() << describe(failure).toStdString();
        }
    }
}

TEST_F(NakamaServiceTest, RetriedCallsCarryTheTokensThatReplacedTheRefusedOne)
{
    // The server itself refuses the token in use, as Nakama would, so a retry
    // that still carried it would be refused again.
    struct Case {
        const char *name;
        // Makes the server stop taking the token in use. It gets the fixture as an argument
        // because the table's lambdas capture nothing.
        std::function<void(NakamaServiceTest &, const BackendSession &)> refuse;
        int expectedRefreshes;
        int expectedDeviceAuths;
        int expectedCalls;
    };
    // In the first case only the server's clock moves on, so the client sees no need to refresh
    // until its call is refused, and one refresh cures it: 2 calls. In the second the refreshed
    // token belongs to the same logged-out session and is refused too, so a device sign-in
    // follows: 3 calls.
    const Case cases[] = {
        {"expired by the server's clock",
         [](NakamaServiceTest &t, const BackendSession &) { t.server.secondsAhead = t.server.accessLifetime; }, 1, 0, 2},
        {"access side logged out",
         [](NakamaServiceTest &t, const BackendSession &session) {
             NakamaClientConfig config;
             config.baseUrl = QUrl(t.server.endpoint());
             config.serverKey = t.server.serverKey().toLatin1();
             BackendSession accessOnly = session;
             // With no refresh token in the request the logout ends just the access side, so the
             // refresh that follows still succeeds.
             accessOnly.refreshToken.clear();
             NakamaClient other(config);
             waitForTask(other.logout(accessOnly));
             t.clock->advance(std::chrono::seconds(60)); // a refresh now mints other bytes
         },
         1, 1, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        storage.clear();
        // Undoes the clock shift of the first case, under which newly issued tokens could count as
        // expired already.
        server.secondsAhead = 0;
        start();
        const BackendSession first = waitForTask(service->ensureGuestSession());
        // Comes before the log is cleared, since refusing may itself send a logout request.
        c.refuse(*this, first);
        server.http().clearRequests();

        EXPECT_EQ(waitForTask(service->rpc(QStringLiteral("echo"), Json({{"n", 1}}))), Json({{"n", 1}}));
        EXPECT_EQ(refreshes(), c.expectedRefreshes);
        EXPECT_EQ(deviceAuths(), c.expectedDeviceAuths);
        const auto calls = server.requestsTo(FakeGameServer::pathOf(Route::Rpc) + QStringLiteral("echo"));
        ASSERT_EQ(calls.size(), c.expectedCalls);
        // The first try carries the old token, which the client cannot know to be refused, and the
        // last one carries the token that is now current.
        EXPECT_EQ(FakeGameServer::bearerOf(calls.first()), first.token);
        EXPECT_EQ(FakeGameServer::bearerOf(calls.last()), service->currentSession()->token);
        // Each retry must carry another token than the try before it. Sending the same one again
        // would only be refused again.
        for (qsizetype i = 1; i < calls.size(); ++i)
            EXPECT_TRUE(FakeGameServer::bearerOf(calls[i]) != FakeGameServer::bearerOf(calls[i - 1])) << i;
        EXPECT_EQ(service->currentSession()->userId, first.userId);
        EXPECT_EQ(envelope()["token"], service->currentSession()->token.toStdString());

        // Settled: the next call goes through at once.
        server.http().clearRequests();
        waitForTask(service->rpc(QStringLiteral("echo")));
        // Counts requests of every kind, so a needless refresh or sign-in would show up here too.
        EXPECT_EQ(server.requests().size(), 1);
    }
}

// The same refusal as for a guest, but an account has no device to fall back on. The call is
// refused, the refresh succeeds, the retry is refused as well, and there the service gives up.
TEST_F(NakamaServiceTest, ALoggedOutAccessSideOfAnAccountExpiresTheSignIn)
{
    const QString userId = server.addUser();
    const FakeGameServer::Tokens tokens = mintFor(userId);
    storeEnvelope(tokens, QStringLiteral("account"));
    start();
    NakamaClientConfig config;
    config.baseUrl = QUrl(server.endpoint());
    config.serverKey = server.serverKey().toLatin1();
    BackendSession accessOnly = *BackendSession::fromTokens(tokens.token, tokens.refreshToken);
    // Ends the access side alone. A logout that carried the refresh token too would make the
    // refresh fail, which is a different path.
    accessOnly.refreshToken.clear();
    NakamaClient other(config);
    waitForTask(other.logout(accessOnly));
    // Keeps the logout sent by the other client out of the counts.
    server.http().clearRequests();

    const auto failure = failureOf(service->rpc(QStringLiteral("echo")));
    EXPECT_TRUE(failsWith<NakamaSessionExpiredException>(failure)) << describe(failure).toStdString();
    EXPECT_EQ(rpcCalls(QStringLiteral("echo")), 2);
    EXPECT_EQ(refreshes(), 1);
    EXPECT_EQ(deviceAuths(), 0); // never replaced by a guest
    EXPECT_EQ(envelope()["identity"], "account");
}

// After the expired-session path the stored account asks for a sign-in at
// once: no refresh and no call is tried again until a new sign-in.
TEST_F(NakamaServiceTest, AnAccountPastRenewalAsksForSignInAtOnceUntilSignedInAgain)
{
    struct Case {
        const char *name;
        // Ends the account's session at the server, behind the service's back.
        std::function<void(NakamaServiceTest &, const FakeGameServer::Tokens &, const QString &)> end;
        // Requests needed to find out that the sign-in is over: 3 for call refused, refresh
        // answered, call refused again, and 2 for call refused, refresh refused.
        int firstRequests;
    };
    const Case cases[] = {
        {"access side logged out: refresh 200, call 401",
         [](NakamaServiceTest &t, const FakeGameServer::Tokens &tokens, const QString &) {
             NakamaClientConfig config;
             config.baseUrl = QUrl(t.server.endpoint());
             config.serverKey = t.server.serverKey().toLatin1();
             BackendSession accessOnly = *BackendSession::fromTokens(tokens.token, tokens.refreshToken);
             accessOnly.refreshToken.clear();
             NakamaClient other(config);
             waitForTask(other.logout(accessOnly));
         },
         3},
        {"ended elsewhere: refresh refused",
         [](NakamaServiceTest &t, const FakeGameServer::Tokens &, const QString &userId) {
             t.server.endSessionsOf(userId);
         },
         2},
    };
    int ticketNumber = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        storage.clear();
        const QString userId = server.addUser();
        const FakeGameServer::Tokens tokens = mintFor(userId);
        storeEnvelope(tokens, QStringLiteral("account"));
        start();
        // A call that works first, so the failure below comes from ending the session and not from
        // the set-up.
        waitForTask(service->rpc(QStringLiteral("echo")));
        c.end(*this, tokens, userId);
        server.http().clearRequests();

        const auto failure = failureOf(service->rpc(QStringLiteral("echo")));
        EXPECT_TRUE(failsWith<NakamaSessionExpiredException>(failure)) << describe(failure).toStdString();
        EXPECT_EQ(server.requests().size(), c.firstRequests);

        server.http().clearRequests();
        // Repeated because the verdict has to last: each further call fails from what the service
        // remembers, with no request sent.
        for (int call = 0; call < 3; ++call) {
            const auto again = failureOf(service->rpc(QStringLiteral("echo")));
            EXPECT_TRUE(failsWith<NakamaSessionExpiredException>(again)) << describe(again).toStdString();
        }
        // ensureGuestSession refuses as well, since starting a guest here would push the account
        // aside.
        EXPECT_TRUE(failsWith<NakamaSessionExpiredException>(failureOf(service->ensureGuestSession())));
        EXPECT_TRUE(server.requests().isEmpty());
        EXPECT_EQ(envelope()["identity"], "account"); // left in place, never a guest
        EXPECT_EQ(deviceAuths(), 0);

        // A new sign-in is a session of its own: calls go through again.
        const QString ticket = QString(47, QLatin1Char('T')) + QString::number(++ticketNumber);
        // The ticket is 47 letters plus the case number, 48 characters in all, so each case links
        // a different ticket to its own user.
        server.linkCustomId(ticket, userId);
        waitForTask(service->authenticateWithTicket(ticket, {}, {}));
        server.http().clearRequests();
        EXPECT_EQ(waitForTask(service->rpc(QStringLiteral("echo"), Json({{"n", 2}}))), Json({{"n", 2}}));
        // A single request shows that the expired verdict belonged to the old session and does not
        // cling to the new one.
        EXPECT_EQ(server.requests().size(), 1);
    }
}

// The guest whose access side was logged out signs in afresh by its device;
// the session it gave up still renews at the server, so it is logged out
// there, once, with the session that replaced it.
TEST_F(NakamaServiceTest, AGuestSessionGivenUpForAFreshSignInIsLoggedOutOnce)
{
    start();
    const BackendSession first = waitForTask(service->ensureGuestSession());
    NakamaClientConfig config;
    config.baseUrl = QUrl(server.endpoint());
    config.serverKey = server.serverKey().toLatin1();
    BackendSession accessOnly = first;
    accessOnly.refreshToken.clear();
    NakamaClient other(config);
    waitForTask(other.logout(accessOnly));
    clock->advance(std::chrono::seconds(60)); // a refresh now mints other bytes
    server.http().clearRequests();

    EXPECT_EQ(waitForTask(service->rpc(QStringLiteral("echo"), Json({{"n", 1}}))), Json({{"n", 1}}));
    ASSERT_EQ(deviceAuths(), 1);
    // Copied, so the checks below hold on to this session whatever the service does later.
    const BackendSession replacement = *service->currentSession();
    const auto tidOf = [](const QString &token) {
        return QString::fromStdString(decodeTokenClaims(token)->at("tid").get<std::string>());
    };
    // Fatal, because the checks on who was revoked mean nothing if old and new share one session
    // id.
    ASSERT_NE(tidOf(replacement.token), tidOf(first.token));
    // The rpc may return before this logout arrives, so the test waits for it.
    ASSERT_TRUE(spinUntil([&] { return logouts() == 1; }));
    const RecordedRequest logout = server.requestsTo(FakeGameServer::pathOf(Route::Logout)).first();
    // The request is authorised by the new token, because the old access side is already logged
    // out and would be refused. The body names the old session through its refresh token.
    EXPECT_EQ(FakeGameServer::bearerOf(logout), replacement.token);
    const Json body = Json::parse(logout.body.toStdString());
    ASSERT_TRUE(body.contains("refresh_token"));
    EXPECT_EQ(tidOf(QString::fromStdString(body["refresh_token"].get<std::string>())), tidOf(first.token));
    EXPECT_TRUE(server.isRefreshRevoked(tidOf(first.token)));
    // The logout must hit the old session alone. If it ended the replacement, the guest would be
    // signed out of what it had just got.
    EXPECT_FALSE(server.isAccessRevoked(tidOf(replacement.token)));
    EXPECT_FALSE(server.isRefreshRevoked(tidOf(replacement.token)));

    // Settled: later calls go through at once and log nothing out again.
    server.http().clearRequests();
    for (int call = 0; call < 2; ++call)
        waitForTask(service->rpc(QStringLiteral("echo")));
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(logouts(), 0);
}

// The player lookup and the account status of a session being signed in
// renew a session the server no longer takes and ask once more, as RPCs do.
TEST_F(NakamaServiceTest, LookupsRenewARefusedSessionAndAskOnceMore)
{
    // Answers with the caller's user id, so the status lookup can show that it ran as the session
    // it was given and not as the service's own guest.
    server.setRpc(QStringLiteral("app_platform_account"), [](const FakeGameServer::RpcCall &call) {
        return RpcReply::ok(QStringLiteral(R"({"user":"%1"})").arg(call.userId));
    });
    struct Case {
        const char *name;
        QString path;
        std::function<bool(NakamaServiceTest &)> call;
        // Whether the renewal replaces the current session: true for the lookup made with it,
        // false for the session passed in by the caller.
        bool storesRenewal;
    };
    const Case cases[] = {
        {"player lookup", FakeGameServer::pathOf(Route::Users),
         [](NakamaServiceTest &t) {
             const QString me = t.service->currentSession()->userId;
             return waitForTask(t.service->playerExists(me));
         },
         true},
        {"account status of a given session", FakeGameServer::pathOf(Route::Rpc) + QStringLiteral("app_platform_account"),
         [](NakamaServiceTest &t) {
             const QString someone = t.server.addUser(QStringLiteral("alice"));
             const FakeGameServer::Tokens tokens = t.mintFor(someone, 0); // expired at once
             const BackendSession target = *BackendSession::fromTokens(tokens.token, tokens.refreshToken);
             const Json answer = waitForTask(t.service->account(target));
             return answer == Json({{"user", someone.toStdString()}});
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        storage.clear();
        server.secondsAhead = 0;
        start();
        const BackendSession before = waitForTask(service->ensureGuestSession());
        // Every token minted so far has expired by the server's clock.
        server.secondsAhead = server.accessLifetime;
        server.http().clearRequests();

        // Caught by hand, because each case awaits its own task and returns a plain bool, which
        // leaves no task for failureOf to take.
        std::exception_ptr failure;
        bool answered = false;
        try {
            answered = c.call(*this);
        } catch (...) {
            failure = std::current_exception();
        }
        EXPECT_FALSE(failure) << describe(failure).toStdString();
        EXPECT_TRUE(answered);
        EXPECT_EQ(refreshes(), 1);
        // One refused request and one with the renewed token. The given session is sent as it is
        // even with no time left, and renewed only after the refusal.
        EXPECT_EQ(server.count(c.path), 2);
        EXPECT_EQ(deviceAuths(), 0);
        // Only the session in use is stored renewed; a given one stays the caller's.
        EXPECT_EQ(service->currentSession()->token != before.token, c.storesRenewal);
    }
}

TEST_F(NakamaServiceTest, RequestBodiesOverTheServersBoundAreRefusedWithoutARetry)
{
    start();
    waitForTask(service->ensureGuestSession());
    server.http().clearRequests();
    // The text alone is as long as the server's limit, so the JSON around it takes the body over.
    const std::string big(FakeGameServer::kMaxRequestBytes, 'x');
    const auto failure = failureOf(service->rpc(QStringLiteral("echo"), Json({{"text", big}})));
    try {
        std::rethrow_exception(failure);
    } catch (const PlatformRpcException &e) {
        EXPECT_EQ(e.code(), 3);
        EXPECT_EQ(e.message(), QStringLiteral("http: request body too large"));
    } catch (...) {
        ADD_FAILURE() << describe(failure).toStdString();
    }
    // One request in total: the refusal is about the body, so a refresh or a resend could not
    // help.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(NakamaServiceTest, RpcWithARefusedRefreshOfAGuestAuthenticatesTheSameUserAgain)
{
    start();
    const BackendSession first = waitForTask(service->ensureGuestSession());
    // The first call is answered 16 and the second succeeds. The refresh in between is refused by
    // the fault below, which sends a guest on to its device sign-in.
    auto replies = std::make_shared<QList<RpcReply>>(
        QList<RpcReply>{RpcReply::error(16, QStringLiteral("Auth token invalid")), RpcReply::ok(QStringLiteral("{}"))});
    server.setRpc(QStringLiteral("flaky"), [replies](const auto &) { return replies->takeFirst(); });
    server.pushFault(Route::Refresh, Fault::refuse());
    server.http().clearRequests();

    waitForTask(service->rpc(QStringLiteral("flaky")));
    ASSERT_EQ(deviceAuths(), 1);
    EXPECT_EQ(server.requestsTo(FakeGameServer::pathOf(Route::DeviceAuth)).first().query().queryItemValue(QStringLiteral("create")),
              QStringLiteral("false"));
    // Signing in with the same device gives back the same user, unlike the deleted-account case,
    // where the server no longer knows it.
    EXPECT_EQ(service->currentSession()->userId, first.userId);
    // Still the one signal from the first sign-in: new tokens for the same user are not announced
    // as a change.
    EXPECT_EQ(spy->count(), 1);
}

TEST_F(NakamaServiceTest, RpcWithARefusedRefreshOfAnAccountExpiresTheSignIn)
{
    storeEnvelope(mintFor(server.addUser()), QStringLiteral("account"));
    start();
    // Answers 16 however often it is called, so the test does not depend on how many tries are
    // made. An account whose refresh is refused has to end as expired.
    server.setRpc(QStringLiteral("flaky"), [](const auto &) { return RpcReply::error(16, QStringLiteral("Auth token invalid")); });
    server.pushFault(Route::Refresh, Fault::refuse());
    const auto failure = failureOf(service->rpc(QStringLiteral("flaky")));
    EXPECT_TRUE(failsWith<NakamaSessionExpiredException>(failure)) << describe(failure).toStdString();
    EXPECT_EQ(deviceAuths(), 0);
}

TEST_F(NakamaServiceTest, SignOutDuringAnRpcDropsTheAnswer)
{
    start();
    waitForTask(service->ensureGuestSession());
    NakamaService *svc = service.get();
    // The handler signs out before it returns the reply, so the answer reaches the client after
    // the session it was asked under has ended. Handing it over would show one user's data to the
    // next.
    server.setRpc(QStringLiteral("slow"), [svc](const auto &) {
        svc->signOut(); // the user signs out while the answer is on its way
        return RpcReply::ok(QStringLiteral(R"({"secret":"for the previous user"})"));
    });
    const auto failure = failureOf(service->rpc(QStringLiteral("slow")));
    EXPECT_TRUE(failsWith<NakamaSessionChangedException>(failure)) << describe(failure).toStdString();
}

// ---------------------------------------------------------------- sign-out

TEST_F(NakamaServiceTest, EnsureDuringSignOutWaitsAndUsesTheNewGuestDevice)
{
    start();
    const BackendSession before = waitForTask(service->ensureGuestSession());
    // Left running on purpose, so that the next call meets a sign-out in progress.
    auto signingOut = service->signOut();
    const BackendSession after = waitForTask(service->ensureGuestSession());
    waitForTask(std::move(signingOut));
    // A sign-out leaves the old guest behind, so the session handed out afterwards must belong to
    // a new user and not be the old one restored.
    EXPECT_NE(after.userId, before.userId);
    // The new guest hangs on the device id kept in the preferences. If none was stored, value_or
    // gives an empty id and the comparison fails.
    EXPECT_EQ(server.userOfDevice(preferences->getString(kGuestDevice).value_or(QString())), after.userId);
}

TEST_F(NakamaServiceTest, SignOutFinishesWhenTheServerRefusesTheLogoutOfALoggedOutToken)
{
    start();
    const BackendSession session = waitForTask(service->ensureGuestSession());
    NakamaClientConfig config;
    config.baseUrl = QUrl(server.endpoint());
    config.serverKey = server.serverKey().toLatin1();
    BackendSession accessOnly = session;
    accessOnly.refreshToken.clear();
    NakamaClient other(config);
    // The token is logged out beforehand by another client, so the service's own logout will be
    // refused.
    waitForTask(other.logout(accessOnly));
    server.http().clearRequests();

    waitForTask(service->signOut());
    const auto logoutRequests = server.requestsTo(FakeGameServer::pathOf(Route::Logout));
    // The refused logout is not retried, and the sign-out still clears the envelope and leaves
    // nothing unfinished.
    ASSERT_EQ(logoutRequests.size(), 1);
    EXPECT_EQ(FakeGameServer::bearerOf(logoutRequests.first()), session.token); // answered 401, code 16
    EXPECT_FALSE(service->signOutUnfinished());
    EXPECT_FALSE(storage.value(kEnvelope));
}

// ---------------------------------------------------------------- ticket sign-in

TEST_F(NakamaServiceTest, TicketSignInStoresAnAccountSessionAfterTheBeforeSaveStep)
{
    start();
    const BackendSession guest = waitForTask(service->ensureGuestSession());
    const QString ticket = QString(48, QLatin1Char('T'));
    const QString account = server.addUser(QStringLiteral("alice"));
    server.linkCustomId(ticket, account);
    spy->clear();

    // Stays empty if the step does not run, which the comparison below would catch.
    std::optional<QString> seenByBeforeSave;
    // Starts out as true, the failing value, so a step that is skipped cannot pass as one that ran
    // in time.
    bool storedBeforeStep = true;
    const BackendSession signedIn = waitForTask(service->authenticateWithTicket(
        ticket,
        [&](BackendSession s) -> QCoro::Task<> {
            seenByBeforeSave = s.userId;
            // Looks for the new token in storage while the step is running. It must not be there
            // yet, which leaves the caller room to act before the account is saved.
            storedBeforeStep = storage.value(kEnvelope).value_or(QString()).contains(s.token);
            co_return;
        },
        [] { return true; }));

    EXPECT_EQ(signedIn.userId, account);
    EXPECT_EQ(seenByBeforeSave, account);
    EXPECT_FALSE(storedBeforeStep);
    EXPECT_EQ(envelope()["identity"], "account");
    EXPECT_EQ(service->currentSession()->userId, account);
    EXPECT_NE(guest.userId, account);
    // Going from guest to account counts as one change, not as a sign-out followed by a sign-in.
    EXPECT_EQ(spy->count(), 1);
    const auto custom = server.requestsTo(FakeGameServer::pathOf(Route::CustomAuth));
    ASSERT_EQ(custom.size(), 1);
    EXPECT_EQ(Json::parse(custom.first().body.toStdString()), Json({{"id", ticket.toStdString()}}));
}

TEST_F(NakamaServiceTest, MalformedTicketsAreRefusedBeforeAnyRequest)
{
    start();
    // One ticket of 39 characters, one of 97, and one of 41 that ends in a plus sign. The 48
    // character tickets in the other tests are accepted.
    for (const QString &ticket : {QString(39, QLatin1Char('a')), QString(97, QLatin1Char('a')),
                                  QString(40, QLatin1Char('a')) + QLatin1Char('+')}) {
        const auto failure = failureOf(service->authenticateWithTicket(ticket, {}, {}));
        EXPECT_TRUE(failsWith<NakamaProtocolException>(failure, QStringLiteral("Invalid sign-in ticket.")))
            << describe(failure).toStdString();
    }
    // Not even a guest sign-in goes out, so the ticket is checked ahead of all traffic.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(NakamaServiceTest, CancelledTicketSignInRevokesWhatTheServerReturned)
{
    start();
    const BackendSession guest = waitForTask(service->ensureGuestSession());
    const QString ticket = QString(48, QLatin1Char('C'));
    const QString account = server.addUser(QStringLiteral("bob"));
    server.linkCustomId(ticket, account);
    NakamaService *svc = service.get();
    // Cancels when the ticket request reaches the server. That is too late to stop the sign-in
    // there, so the server still opens a session for the account that nobody will use.
    server.onRequest = [svc](const RecordedRequest &request) {
        if (request.path() == FakeGameServer::pathOf(Route::CustomAuth))
            svc->cancelPendingAuthentication();
    };
    const auto failure = failureOf(service->authenticateWithTicket(ticket, {}, {}));
    EXPECT_TRUE(failsWith<NakamaSessionChangedException>(failure)) << describe(failure).toStdString();
    // The guest stays signed in and stored as before, because the cancelled result is dropped
    // before it replaces anything.
    EXPECT_EQ(service->currentSession()->userId, guest.userId);
    EXPECT_EQ(envelope()["identity"], "guest");
    ASSERT_TRUE(spinUntil([&] { return logouts() == 1; }));
    const Json body = Json::parse(server.requestsTo(FakeGameServer::pathOf(Route::Logout)).first().body.toStdString());
    // The session logged out is the account's new one, not the guest's, which is still in use.
    EXPECT_EQ(decodeTokenClaims(QString::fromStdString(body["token"].get<std::string>()))->at("uid"), account.toStdString());
}

// ---------------------------------------------------------------- lookups and settings

TEST_F(NakamaServiceTest, PlayerExistsOnlyForAnExactMatch)
{
    start();
    const BackendSession session = waitForTask(service->ensureGuestSession());
    EXPECT_TRUE(waitForTask(service->playerExists(session.userId)));
    // A well-formed id that belongs to nobody is a plain false and not an error.
    EXPECT_FALSE(waitForTask(service->playerExists(QStringLiteral("00000000-0000-4000-8000-000000000000"))));
    const RecordedRequest lookup = server.requestsTo(FakeGameServer::pathOf(Route::Users)).first();
    EXPECT_EQ(lookup.query().allQueryItemValues(QStringLiteral("ids")), QStringList{session.userId});
}

TEST_F(NakamaServiceTest, PlayerLookupOfAnIdThatIsNotAUuidIsRefusedWithItsCode)
{
    start();
    // A malformed id, by contrast, is an error: the server's code and message reach the caller
    // unchanged instead of turning into "does not exist".
    const auto failure = failureOf(service->playerExists(QStringLiteral("not-a-user")));
    try {
        std::rethrow_exception(failure);
    } catch (const PlatformRpcException &e) {
        EXPECT_EQ(e.code(), 3);
        EXPECT_EQ(e.message(), QStringLiteral("ID 'not-a-user' is not a valid system ID."));
    } catch (...) {
        ADD_FAILURE() << describe(failure).toStdString();
    }
}

// An endpoint needs https and a host, and may have a port and a bare trailing slash. A path, a
// query, a fragment, a missing host or an empty string make it invalid.
TEST_F(NakamaServiceTest, EndpointSettingIsChecked)
{
    const struct {
        const char *endpoint;
        bool accepted;
    } cases[] = {
        {"https://game.example.org", true},
        {"https://game.example.org:7350/", true},
        {"http://game.example.org", false},
        {"https://game.example.org/v2", false},
        {"https://game.example.org?x=1", false},
        {"https://game.example.org#top", false},
        {"https://", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.endpoint);
        auto o = options();
        o.endpoint = QString::fromLatin1(c.endpoint);
        // Switched off so that the plain http case is judged by the normal rule and not by the
        // exception made for the loopback server.
        o.allowPlainLoopback = false;
        NakamaService configured(deviceIds, o);
        bool accepted = true;
        try {
            // Throws directly from the call, with no task to await, so a plain try block is
            // enough.
            configured.configuredEndpoint();
        } catch (const NakamaConfigurationException &e) {
            accepted = false;
            EXPECT_EQ(e.message(), QStringLiteral("The Nakama endpoint build setting is invalid."));
        }
        EXPECT_EQ(accepted, c.accepted);
        // The screens ask the same question without a call.
        EXPECT_EQ(configured.serverConfigured(), c.accepted);
    }
    // Starts from the working test options and changes the key alone, so the key has to be the
    // reason for the refusal.
    auto o = options();
    o.serverKey = QStringLiteral("defaultkey");
    NakamaService badKey(deviceIds, o);
    EXPECT_FALSE(badKey.serverConfigured()) << "a usable endpoint is not enough without its key";
    // A call on such a service fails with the configuration error, in line with what
    // serverConfigured() reports.
    EXPECT_TRUE(failsWith<NakamaConfigurationException>(failureOf(badKey.ensureGuestSession())));
    // The counterpart: the same options with their own key are accepted, plain http included,
    // since loopback is allowed here.
    EXPECT_TRUE(NakamaService(deviceIds, options()).serverConfigured()) << "the loopback server of the tests";
}
