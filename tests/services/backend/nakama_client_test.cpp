/*
 * Runs the backend client against a fake game server over real HTTP and checks both ends: what the
 * client returns or throws, and which requests the server saw. Server and tests share a fake
 * clock, so tokens age when a test advances it. Handlers and faults are set on the server before
 * the call they are meant for. Refusals by the server surface as NakamaApiException, transport
 * failures as HttpError.
 */
#include "services/backend/nakama_client.h"
#include "services/backend/nakama_exceptions.h"

#include "support/fake_game_server.h"
#include "support/task_wait.h"
#include "support/test_util.h"
#include "utils/clock.h"

#include <QCoro/QCoroTask>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

// The order of the fields matters: the server is built with the clock, and the client's
// configuration asks the server for its address and key. Destruction runs the other way, so the
// client goes first.
class NakamaClientTest : public ::testing::Test {
protected:
    // Roomy, so that a loaded machine finishes every answer in time; only
    // the stalled case runs into a short limit of its own.
    NakamaClientConfig config(const QString &key, std::chrono::milliseconds limit = std::chrono::seconds(15))
    {
        NakamaClientConfig c;
        c.baseUrl = QUrl(server.endpoint());
        c.serverKey = key.toLatin1();
        c.requestTimeout = limit;
        return c;
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    FakeGameServer server{clock};
    NakamaClient client{config(server.serverKey())};
};

} // namespace

TEST_F(NakamaClientTest, DeviceAuthenticationSendsTheServerKeyAndReadsTheClaims)
{
    // The first call creates the account. The second forbids creation and can succeed only because
    // that account exists.
    const BackendSession first = waitForTask(client.authenticateDevice(
        QStringLiteral("device-0001-abcdef"), true, {{QStringLiteral("identity"), QStringLiteral("guest")}}));
    const BackendSession again =
        waitForTask(client.authenticateDevice(QStringLiteral("device-0001-abcdef"), false, {}));

    const auto requests = server.requestsTo(FakeGameServer::pathOf(FakeGameServer::Route::DeviceAuth));
    ASSERT_EQ(requests.size(), 2);
    // Basic authentication with the server key as the user name and an empty password, hence the
    // colon at the end before encoding.
    EXPECT_EQ(requests[0].header("Authorization"), "Basic " + (server.serverKey().toLatin1() + ':').toBase64());
    EXPECT_EQ(requests[0].query().queryItemValue(QStringLiteral("create")), QStringLiteral("true"));
    EXPECT_EQ(requests[1].query().queryItemValue(QStringLiteral("create")), QStringLiteral("false"));
    // Compared as parsed JSON, so the order of keys and the spacing don't matter.
    EXPECT_EQ(Json::parse(requests[0].body.toStdString()),
              Json::parse(R"({"id":"device-0001-abcdef","vars":{"identity":"guest"}})"));
    EXPECT_EQ(first.userId, again.userId);
    EXPECT_EQ(first.vars.value(QStringLiteral("identity")), QStringLiteral("guest"));
    // Exact equality holds because nothing advances the clock during this test.
    EXPECT_EQ(first.expiresAt, clock->nowUtc().addSecs(server.accessLifetime));
    EXPECT_EQ(first.refreshExpiresAt, clock->nowUtc().addSecs(server.refreshLifetime));
}

TEST_F(NakamaClientTest, RefusalsCarryTheServersCodeAndMessage)
{
    // One refused call with the status, code and message expected from it; wrongKey selects the
    // key its client is built with.
    struct Case {
        const char *name;
        std::function<QCoro::Task<>(NakamaClient &)> call;
        bool wrongKey;
        int status;
        std::optional<int> code;
        QString message;
    };
    BackendSession bogus;
    // Three parts joined by dots, like a real token, but with no valid content. Both fields are
    // set because one case uses the refresh token and another the access token.
    bogus.token = bogus.refreshToken = QStringLiteral("abc.def.ghi");
    // The coroutines that capture the session read it from their closure, so the closures must
    // outlive the calls. They do, as they live in this array.
    const Case cases[] = {
        {"wrong server key",
         [](NakamaClient &c) -> QCoro::Task<> { co_await c.authenticateDevice(QString::fromUtf8("device-0001-abcdef"), true, {}); },
         true, 401, 16, QStringLiteral("Server key invalid")},
        {"short device id",
         [](NakamaClient &c) -> QCoro::Task<> { co_await c.authenticateDevice(QString::fromUtf8("short"), true, {}); },
         false, 400, 3, QStringLiteral("Device ID invalid, must be 10-128 bytes.")},
        {"unknown device without create",
         [](NakamaClient &c) -> QCoro::Task<> { co_await c.authenticateDevice(QString::fromUtf8("device-0002-abcdef"), false, {}); },
         false, 404, 5, QStringLiteral("User account not found.")},
        {"garbage refresh token",
         [bogus](NakamaClient &c) -> QCoro::Task<> { co_await c.refreshSession(bogus); },
         false, 401, 16, QStringLiteral("Refresh token invalid or expired.")},
        {"RPC with a bad token",
         [bogus](NakamaClient &c) -> QCoro::Task<> { co_await c.rpc(bogus, QString::fromUtf8("echo"), "\"{}\""); },
         false, 401, 16, QStringLiteral("Auth token invalid")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The key is part of a client's configuration, so each case gets a client of its own.
        NakamaClient other(config(c.wrongKey ? QString(64, QLatin1Char('0')) : server.serverKey()));
        const std::exception_ptr failure = failureOf(c.call(other));
        // Rethrowing a null exception pointer is undefined, so a call that didn't fail has to stop
        // the test here.
        ASSERT_TRUE(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const NakamaApiException &e) {
            EXPECT_EQ(e.httpStatus(), c.status);
            EXPECT_EQ(e.code(), c.code);
            EXPECT_EQ(e.message(), c.message);
        } catch (const std::exception &e) {
            // Catches a failure of another type and reports it, so that the remaining cases still
            // run.
            ADD_FAILURE() << e.what();
        }
    }
}

TEST_F(NakamaClientTest, ErrorBodiesOfBothShapesAreRead)
{
    // An error answer and what must be read from it; a missing code is nullopt, a missing message
    // is an empty string.
    struct Case {
        const char *name;
        int status;
        QByteArray body;
        std::optional<int> code;
        QString message;
    };
    // The message field wins, and the error text is used only where there is no message, as in
    // "bad". A code given as the string "13" isn't converted, yet its message "x" is kept. A body
    // that isn't JSON still yields the HTTP status.
    const Case cases[] = {
        {"gateway shape", 401, R"({"code":16,"message":"Auth token invalid"})", 16, QStringLiteral("Auth token invalid")},
        {"RPC handler shape", 404, R"({"error":"RPC function not found","message":"RPC function not found","code":5})", 5,
         QStringLiteral("RPC function not found")},
        {"runtime error with an object", 400, R"({"code":3,"error":{},"message":"runtime failure"})", 3,
         QStringLiteral("runtime failure")},
        {"only an error text", 400, R"({"code":3,"error":"bad"})", 3, QStringLiteral("bad")},
        {"not JSON", 502, "Bad Gateway", std::nullopt, QString()},
        {"code not an integer", 500, R"({"code":"13","message":"x"})", std::nullopt, QStringLiteral("x")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built by hand and passed straight to the check, so these cases need no request.
        HttpResponse response;
        response.status = c.status;
        response.body = c.body;
        try {
            throwUnlessSuccess(response);
            ADD_FAILURE() << "no failure";
        } catch (const NakamaApiException &e) {
            EXPECT_EQ(e.httpStatus(), c.status);
            EXPECT_EQ(e.code(), c.code);
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST_F(NakamaClientTest, RpcBodyMustBeAJsonString)
{
    const BackendSession session =
        waitForTask(client.authenticateDevice(QStringLiteral("device-0001-abcdef"), true, {}));
    server.setRpc(QStringLiteral("echo"), [](const FakeGameServer::RpcCall &call) {
        return FakeGameServer::RpcReply::ok(call.payload);
    });
    // The body is a JSON string that itself contains JSON. The server unwraps one level, so the
    // echo handler receives {"a":1} and returns just that.
    EXPECT_EQ(waitForTask(client.rpc(session, QStringLiteral("echo"), R"("{\"a\":1}")")), QStringLiteral(R"({"a":1})"));
    try {
        // The client passes the body on without wrapping it, so the raw object reaches the server
        // and is refused there.
        waitForTask(client.rpc(session, QStringLiteral("echo"), R"({"a":1})"));
        ADD_FAILURE() << "a raw object was accepted";
    } catch (const NakamaApiException &e) {
        EXPECT_EQ(e.httpStatus(), 400);
        EXPECT_EQ(e.code(), 3);
        EXPECT_EQ(e.message(), QStringLiteral("json: cannot unmarshal object into Go value of type string"));
    }
}

TEST_F(NakamaClientTest, StalledServerRunsIntoTheDeadline)
{
    // The server never answers this request, so only the client's own limit of 500 ms can end the
    // call. The fixture's client would wait 15 seconds.
    server.pushFault(FakeGameServer::Route::DeviceAuth, FakeGameServer::Fault::stall());
    NakamaClient hurried(config(server.serverKey(), std::chrono::milliseconds(500)));
    const std::exception_ptr failure =
        failureOf(hurried.authenticateDevice(QStringLiteral("device-0001-abcdef"), true, {}));
    try {
        std::rethrow_exception(failure);
    } catch (const HttpError &e) {
        // With no answer there is no status to report, so the failure comes from the transport and
        // not as NakamaApiException.
        EXPECT_EQ(e.kind(), HttpError::Kind::Timeout);
    }
}

TEST_F(NakamaClientTest, LogoutEndsTheAccessAndRefreshSidesOfASessionSeparately)
{
    server.setRpc(QStringLiteral("echo"), [](const FakeGameServer::RpcCall &call) {
        return FakeGameServer::RpcReply::ok(call.payload);
    });
    // Reads the session id from the claims of the access token. The server's revocation checks
    // below are asked by this id.
    const auto tidOf = [](const BackendSession &s) {
        return QString::fromStdString(decodeTokenClaims(s.token)->at("tid").get<std::string>());
    };
    // Turns the outcome of a call into a status: 200 when it returns, otherwise the status of the
    // refusal. Failures of other types pass through and fail the test.
    const auto rpcStatus = [&](const BackendSession &s) {
        try {
            waitForTask(client.rpc(s, QStringLiteral("echo"), QByteArray(R"("{}")")));
            return 200;
        } catch (const NakamaApiException &e) {
            return e.httpStatus();
        }
    };

    // The access token alone: calls stop. A refresh still answers, but its
    // tokens keep the session id and stay refused until the logged-out
    // token would have expired.
    const BackendSession first = waitForTask(client.authenticateDevice(QStringLiteral("device-0002-abcdef"), true, {}));
    BackendSession accessOnly = first;
    // With this field empty the logout names the access token alone, and the refresh side stays
    // usable.
    accessOnly.refreshToken.clear();
    waitForTask(client.logout(accessOnly));
    EXPECT_TRUE(server.isAccessRevoked(tidOf(first)));
    EXPECT_FALSE(server.isRefreshRevoked(tidOf(first)));
    EXPECT_EQ(rpcStatus(first), 401);
    // Moves time on so that the renewed token expires later than the first one.
    clock->advance(std::chrono::seconds(60));
    const BackendSession renewed = waitForTask(client.refreshSession(first));
    EXPECT_EQ(tidOf(renewed), tidOf(first));
    EXPECT_GT(renewed.expiresAt, first.expiresAt);
    EXPECT_EQ(rpcStatus(renewed), 401);
    // The two steps add up to 60 + (accessLifetime - 60), the whole lifetime of the first token.
    // The renewed one was issued 60 seconds later and is still valid, so the same call now passes.
    clock->advance(std::chrono::seconds(server.accessLifetime - 60)); // the logged-out token has expired
    EXPECT_EQ(rpcStatus(renewed), 200);

    // Both tokens: the whole session is over.
    const BackendSession second = waitForTask(client.authenticateDevice(QStringLiteral("device-0003-abcdef"), true, {}));
    waitForTask(client.logout(second));
    EXPECT_TRUE(server.isRevoked(tidOf(second)));
    EXPECT_EQ(rpcStatus(second), 401);
    // Unlike in the first half, the refresh is refused too, because this logout carried both
    // tokens.
    EXPECT_TRUE(failureOf(client.refreshSession(second)));
}

TEST_F(NakamaClientTest, RefusalsNakamaGivesThatTheClientReportsAsTheyCame)
{
    server.setRpc(QStringLiteral("echo"), [](const FakeGameServer::RpcCall &call) {
        return FakeGameServer::RpcReply::ok(call.payload);
    });
    const BackendSession session =
        waitForTask(client.authenticateDevice(QStringLiteral("device-0004-abcdef"), true, {}));
    // Waits for the call and returns its refusal, or nullopt if it went through. Other exceptions
    // aren't caught, so a connection failure can't pass for a refusal.
    const auto refusal = [](QCoro::Task<> call) -> std::optional<NakamaApiException> {
        try {
            waitForTask(std::move(call));
        } catch (const NakamaApiException &e) {
            return e;
        }
        return std::nullopt;
    };
    // The quotes add two bytes to the payload. A payload of kMaxRequestBytes - 2 therefore makes a
    // body exactly at the bound, and kMaxRequestBytes - 1 makes one a single byte over it.
    const auto rpcOf = [&](qsizetype payloadBytes) -> QCoro::Task<> {
        const QByteArray body = '"' + QByteArray(payloadBytes, 'x') + '"';
        co_await client.rpc(session, QStringLiteral("echo"), body);
    };

    // The body bound: 256 KiB pass, one byte more is refused.
    EXPECT_FALSE(refusal(rpcOf(FakeGameServer::kMaxRequestBytes - 2)));
    const auto tooLarge = refusal(rpcOf(FakeGameServer::kMaxRequestBytes - 1));
    ASSERT_TRUE(tooLarge);
    EXPECT_EQ(tooLarge->httpStatus(), 400);
    EXPECT_EQ(tooLarge->code(), 3);
    EXPECT_EQ(tooLarge->message(), QStringLiteral("http: request body too large"));

    // A logout whose access token was already logged out.
    BackendSession accessOnly = session;
    accessOnly.refreshToken.clear();
    // Ends the access side only; the full session used next still holds this same access token.
    waitForTask(client.logout(accessOnly));
    // The closure is a temporary that the coroutine refers to. It lasts to the end of this
    // statement, and refusal() has finished waiting by then.
    const auto again = refusal([&]() -> QCoro::Task<> { co_await client.logout(session); }());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->httpStatus(), 401);
    EXPECT_EQ(again->code(), 16);
    EXPECT_EQ(again->message(), QStringLiteral("Auth token invalid"));
    // The refused logout ended nothing more.
    const auto tid = QString::fromStdString(decodeTokenClaims(session.refreshToken)->at("tid").get<std::string>());
    EXPECT_FALSE(server.isRefreshRevoked(tid));
}

TEST_F(NakamaClientTest, OnlyWhatMayBeDoneTwiceIsResentAfterAConnectionClosedUnanswered)
{
    // The server keeps its connection alive, reads the next request whole
    // and closes without an answer: the network stack would send it again.
    using Route = FakeGameServer::Route;
    // Needed for the resend: the sign-in in each round leaves an open connection, which the call
    // under test can then reuse.
    server.http().setKeepAlive(true);
    server.setRpc(QStringLiteral("vote"), [](const FakeGameServer::RpcCall &) {
        return FakeGameServer::RpcReply::ok(QStringLiteral("{}"));
    });
    // Names the route that gets the fault, the call to make and whether the server must see that
    // call a second time.
    struct Case {
        const char *name;
        Route route;
        std::function<QCoro::Task<>(NakamaClient &, BackendSession)> call;
        bool resent;
    };
    const Case cases[] = {
        {"RPC", Route::Rpc,
         [](NakamaClient &c, BackendSession s) -> QCoro::Task<> { co_await c.rpc(s, QString::fromUtf8("vote"), "\"{}\""); },
         false},
        {"logout", Route::Logout,
         [](NakamaClient &c, BackendSession s) -> QCoro::Task<> { co_await c.logout(s); }, false},
        {"device authentication", Route::DeviceAuth,
         [](NakamaClient &c, BackendSession) -> QCoro::Task<> {
             co_await c.authenticateDevice(QString::fromUtf8("device-0005-abcdef"), true, {});
         },
         true},
        {"refresh", Route::Refresh,
         [](NakamaClient &c, BackendSession s) -> QCoro::Task<> { co_await c.refreshSession(s); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Signs in anew each round, because the logout case may have ended the session before it.
        const BackendSession session =
            waitForTask(client.authenticateDevice(QStringLiteral("device-0005-abcdef"), true, {}));
        // Drops the sign-in from the record. Otherwise the device authentication case would count
        // one request too many.
        server.http().clearRequests();
        // Set only after the sign-in, which would otherwise run into it when that route is the one
        // under test. It hits one request, so a resent one gets its answer.
        server.pushFault(c.route, FakeGameServer::Fault::closeAfterBody());
        const std::exception_ptr failure = failureOf(c.call(client, session));
        // The RPC route's path stops short of the function name, so the name is added to match the
        // recorded request.
        const QString path = FakeGameServer::pathOf(c.route) + (c.route == Route::Rpc ? QStringLiteral("vote") : QString());
        EXPECT_EQ(server.count(path), c.resent ? 2 : 1);
        // The second request was answered, so the caller notices nothing of the closed connection.
        if (c.resent) {
            EXPECT_FALSE(failure);
            continue;
        }
        try {
            std::rethrow_exception(failure);
        } catch (const HttpError &e) {
            // A call that isn't resent must tell its caller that the connection failed, since the
            // server may already have acted on it.
            EXPECT_EQ(e.kind(), HttpError::Kind::Connection);
        } catch (...) {
            ADD_FAILURE() << "not a connection failure";
        }
    }
}

// As Nakama's HTTP layer: a body over the bound is answered in the gateway's
// shape, without an "error" field, and the connection is closed even when
// the server keeps its connections alive.
TEST_F(NakamaClientTest, AnOversizedBodyIsRefusedAsNakamaDoesAndItsConnectionClosed)
{
    // With connections kept alive by default, a closed one can be put down to the refusal.
    server.http().setKeepAlive(true);
    const BackendSession session =
        waitForTask(client.authenticateDevice(QStringLiteral("device-0006-abcdef"), true, {}));
    // The two quotes come on top of the x's, so the body is two bytes over the bound.
    const QByteArray body = '"' + QByteArray(FakeGameServer::kMaxRequestBytes, 'x') + '"';
    // A plain socket shows the exact bytes of the answer and the end of the connection, which the
    // client would hide.
    QTcpSocket socket;
    QByteArray answer;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { answer += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, server.http().port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    // The request is written by hand: the length announced is that of the whole body, and an empty
    // line ends the headers.
    socket.write("POST /v2/rpc/echo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                 "Authorization: Bearer " + session.token.toLatin1() + "\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
    // The test doesn't close the socket itself, so this state is reached through the server's
    // side.
    ASSERT_TRUE(spinUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
    // Picks up bytes that arrived with the close and weren't collected by the handler.
    answer += socket.readAll();
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 400 ")) << answer.left(80).toStdString();
    EXPECT_TRUE(answer.contains("\r\nConnection: close\r\n"));
    // Compares the end of the answer, from the blank line on, so the body must be exactly this
    // text with no "error" field.
    EXPECT_TRUE(answer.endsWith("\r\n\r\n{\"code\":3,\"message\":\"http: request body too large\"}"))
        << answer.right(120).toStdString();
}
