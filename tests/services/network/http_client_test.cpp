/*
 * Exercises HttpClient end to end against servers on the loopback interface, each of which answers
 * from a handler given by the test. A test starts an exchange with send() and then either waits
 * for its task or feeds it into a Completion, so that it can act while the exchange is still under
 * way. Answers come back as an HttpResponse and failures as an HttpError whose kind is compared.
 * Several tests set a proxy on the client's shared network manager and ask for a name that does
 * not resolve, so the request goes through that manager and its reply can be found among the
 * manager's children. The later tests depend on the order of abort, client destruction and event
 * loop turns, so their steps cannot be rearranged freely.
 */
#include "support/task_wait.h"
#include "services/network/http_client.h"

#include "support/loopback_http_server.h"
#include "support/test_util.h"
#include "utils/clock.h"

#include "event_loop_settle.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The default of five seconds is a ceiling for exchanges that should end sooner; tests about
// deadlines pass their own value.
HttpRequest get(const QUrl &url, int timeoutMs = 5000)
{
    HttpRequest request;
    request.url = url;
    request.timeout = std::chrono::milliseconds(timeoutMs);
    return request;
}

// Runs one exchange to its end and turns the thrown HttpError into its kind. Other exception types
// are not caught here and reach the calling test.
HttpError::Kind failureKind(HttpClient &client, HttpRequest request,
                            std::function<bool(const HttpResponse &)> acceptHead = {},
                            std::shared_ptr<HttpAbort> abort = {})
{
    try {
        waitForTask(client.send(std::move(request), std::move(acceptHead), std::move(abort)));
    } catch (const HttpError &error) {
        return error.kind();
    }
    ADD_FAILURE() << "the request succeeded";
    // Reached only when nothing was thrown. The value merely satisfies the signature: the failure
    // recorded above fails the test even where the caller expected Aborted.
    return HttpError::Kind::Aborted;
}

// What an exchange whose owner holds its own client saw.
struct OwnedExchange {
    // The QPointer becomes null when the reply is destroyed, so the test can ask about the reply's
    // life without keeping it alive.
    QPointer<QNetworkReply> reply;
    bool replyAliveAtClientEnd = false;
    // Stays empty if the exchange succeeds, so comparing it with an expected kind also fails for
    // an unexpected success.
    std::optional<HttpError::Kind> failure;
    bool ended = false;
};

// Holds its client for one exchange, as a one-shot exchange does: the
// client goes the moment the exchange ends. The request goes through a
// proxy so that its reply hangs under the client's shared manager.
QCoro::Task<> exchangeOwningItsClient(std::shared_ptr<OwnedExchange> seen, quint16 proxyPort, HttpRequest request,
                                      std::function<bool(const HttpResponse &)> acceptHead,
                                      std::shared_ptr<HttpAbort> abort)
{
    // The client is a local of the coroutine, so it is destroyed as soon as the body is left,
    // within the same call chain that resumed the coroutine at the end of the exchange.
    HttpClient client;
    client.manager()->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxyPort));
    // The signal comes from the QObject base destructor, after HttpClient's own destructor has
    // run, so the flag tells whether the reply outlived that. The lambda holds its own share of
    // the record, because the test reads it after the client is gone.
    QObject::connect(&client, &QObject::destroyed, [seen]() { seen->replyAliveAtClientEnd = !seen->reply.isNull(); });
    // The task is kept rather than awaited at once: send() has already created the reply when it
    // returns, and the lines below must find it before this coroutine suspends.
    QCoro::Task<HttpResponse> sent = client.send(std::move(request), std::move(acceptHead), std::move(abort));
    const auto replies = client.manager()->findChildren<QNetworkReply *>();
    // With no reply or several, the pointer stays null and the test's first assertion on it stops
    // the test.
    if (replies.size() == 1)
        seen->reply = replies.front();
    try {
        co_await std::move(sent);
    } catch (const HttpError &error) {
        seen->failure = error.kind();
    }
    // Set just before the locals are destroyed, with no suspension between the two. Code that sees
    // it from the event loop therefore also finds the client gone and replyAliveAtClientEnd
    // settled.
    seen->ended = true;
}

// Real time, counting the waits it has under way.
class CountingClock : public Clock {
public:
    QCoro::Task<> delay(std::chrono::milliseconds duration, const QObject *context) override
    {
        // Counts waits ever begun and never goes down, whereas running falls again when a wait
        // ends.
        ++started;
        ++running;
        // Lowers the count when the coroutine frame lets go of its locals, so a wait that is
        // destroyed or ends by an exception is counted out just like one that runs its full time.
        const Leaving leaving{running};
        // The qualified name calls the base version directly; a plain delay() would dispatch back
        // to this override and recurse.
        co_await Clock::delay(duration, context);
    }

    int started = 0;
    int running = 0;

private:
    struct Leaving {
        // Refers to the clock's own counter, so the clock has to outlive every wait it has
        // started.
        int &count;
        ~Leaving() { --count; }
    };
};

} // namespace

TEST(HttpClient, SendsTheRequestAndReturnsTheResponse)
{
    LoopbackHttpServer server([](const RecordedRequest &r) {
        auto reply = LoopbackHttpServer::json(201, "{\"echo\":" + r.body + "}");
        // The cookie is offered with the first answer, so that the second request would carry it
        // if the client stored cookies.
        reply.headers.append(std::make_pair(QByteArray("Set-Cookie"), QByteArray("track=1")));
        return reply;
    });
    HttpClient client;
    HttpRequest request = get(server.url(QStringLiteral("/v2/rpc/x?unwrap")));
    request.method = "POST";
    request.body = "[1,2]";
    request.headers.append(std::make_pair(QByteArray("Authorization"), QByteArray("Bearer t")));
    const HttpResponse first = waitForTask(client.send(request));
    EXPECT_EQ(first.status, 201);
    EXPECT_EQ(first.body, "{\"echo\":[1,2]}");
    EXPECT_EQ(first.header("content-type"), "application/json");
    // The second, identical send is the one inspected below, since a stored cookie could not show
    // up before it.
    waitForTask(client.send(request));

    ASSERT_EQ(server.requests().size(), 2);
    const RecordedRequest &sent = server.requests().at(1);
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, "/v2/rpc/x?unwrap");
    EXPECT_EQ(sent.header("Authorization"), "Bearer t");
    EXPECT_EQ(sent.header("Accept-Encoding"), "identity");
    EXPECT_TRUE(sent.header("Cookie").isEmpty()) << "cookies must not be kept";
}

TEST(HttpClient, ALoopbackRequestLeavesTheProxyToLaterRequests)
{
    LoopbackHttpServer direct([](const RecordedRequest &) { return LoopbackHttpServer::json(200, "{}"); });
    LoopbackHttpServer proxy([](const RecordedRequest &) { return LoopbackHttpServer::json(200, "{}"); });
    HttpClient client;
    // The proxy is set on the manager that all requests of this client may use. The loopback
    // request must go around it without clearing it, which the request after it then proves.
    client.manager()->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port()));

    EXPECT_EQ(waitForTask(client.send(get(direct.url()))).status, 200);
    EXPECT_EQ(direct.requests().size(), 1);
    // Checked before the second request, because that one is meant to arrive here.
    EXPECT_TRUE(proxy.requests().isEmpty());
    // A name that resolves nowhere: it is reached only through the proxy.
    EXPECT_EQ(waitForTask(client.send(get(QUrl(QStringLiteral("http://proxied.invalid/x"))))).status, 200);
    ASSERT_EQ(proxy.requests().size(), 1);
    EXPECT_TRUE(proxy.requests().front().target.contains("proxied.invalid")) << proxy.requests().front().target.toStdString();
}

TEST(HttpClient, ErrorStatusIsAResponse)
{
    LoopbackHttpServer server([](const RecordedRequest &) {
        return LoopbackHttpServer::json(401, R"({"code":16,"message":"Auth token invalid"})");
    });
    HttpClient client;
    // If a 401 were treated as a failure, this wait would throw an HttpError and the test would
    // end here; instead the body stays readable for the caller.
    const HttpResponse response = waitForTask(client.send(get(server.url())));
    EXPECT_EQ(response.status, 401);
    EXPECT_FALSE(response.isSuccess());
    EXPECT_EQ(response.body, R"({"code":16,"message":"Auth token invalid"})");
}

TEST(HttpClient, RedirectIsReturnedNotFollowed)
{
    LoopbackHttpServer server([](const RecordedRequest &r) {
        // Only /start redirects. The target would answer 200, so a followed redirect would show
        // both in the status and in the server's list of requests.
        if (r.path() == QLatin1String("/start")) {
            LoopbackHttpServer::Reply reply;
            reply.status = 302;
            reply.headers.append(std::make_pair(QByteArray("Location"), QByteArray("/elsewhere")));
            return reply;
        }
        return LoopbackHttpServer::json(200, "{}");
    });
    HttpClient client;
    const HttpResponse response = waitForTask(client.send(get(server.url(QStringLiteral("/start")))));
    EXPECT_EQ(response.status, 302);
    EXPECT_EQ(response.header("Location"), "/elsewhere");
    // A later exchange on the same client: by its end the server has seen
    // anything sent before it, and no request went to the redirect target.
    EXPECT_EQ(waitForTask(client.send(get(server.url(QStringLiteral("/after"))))).status, 200);
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests().at(0).path(), QStringLiteral("/start"));
    EXPECT_EQ(server.requests().at(1).path(), QStringLiteral("/after"));
}

TEST(HttpClient, FailuresHaveTheirKinds)
{
    LoopbackHttpServer big([](const RecordedRequest &) { return LoopbackHttpServer::text(200, QByteArray(300000, 'x')); });
    LoopbackHttpServer exact([](const RecordedRequest &) { return LoopbackHttpServer::text(200, QByteArray(1000, 'y')); });
    LoopbackHttpServer stalled([](const RecordedRequest &) { return LoopbackHttpServer::stalled(); });
    LoopbackHttpServer dropping([](const RecordedRequest &) {
        LoopbackHttpServer::Reply reply;
        reply.dropConnection = true;
        return reply;
    });
    // Listening on port 0 lets the system choose a free port. The probe closes it again at the end
    // of the block, which leaves a port number that nothing is expected to listen on.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    HttpClient client;

    HttpRequest tooBig = get(big.url());
    // The body has 300000 bytes, three times the bound, so the exchange has to fail instead of
    // handing back a shortened body.
    tooBig.maxResponseBytes = 100000;
    EXPECT_EQ(failureKind(client, tooBig), HttpError::Kind::TooLarge);

    HttpRequest atBound = get(exact.url());
    // The bound is inclusive: 1000 bytes pass with a limit of 1000, and the same body fails with a
    // limit of 999.
    atBound.maxResponseBytes = 1000;
    EXPECT_EQ(waitForTask(client.send(atBound)).body.size(), 1000);
    atBound.maxResponseBytes = 999;
    EXPECT_EQ(failureKind(client, atBound), HttpError::Kind::TooLarge);

    // The server never answers, so only the 100 ms deadline can end this exchange.
    EXPECT_EQ(failureKind(client, get(stalled.url(), 100)), HttpError::Kind::Timeout);
    EXPECT_EQ(failureKind(client, get(dropping.url())), HttpError::Kind::Connection);
    EXPECT_EQ(failureKind(client, get(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort)))),
              HttpError::Kind::Connection);
}

TEST(HttpClient, HeadIsCheckedBeforeTheBody)
{
    LoopbackHttpServer server([](const RecordedRequest &) {
        return LoopbackHttpServer::text(200, "<html>", "text/html");
    });
    HttpClient client;
    // Counts the calls, because the head must be offered to the caller exactly once.
    int checks = 0;
    const auto kind = failureKind(client, get(server.url()), [&checks](const HttpResponse &head) {
        ++checks;
        // The server does send a body, yet the check must see none: the decision rests on status
        // and headers alone.
        EXPECT_TRUE(head.body.isEmpty());
        return head.header("Content-Type") == "application/json";
    });
    EXPECT_EQ(kind, HttpError::Kind::Rejected);
    EXPECT_EQ(checks, 1);
}

TEST(HttpClient, CallerCanAbort)
{
    auto abort = std::make_shared<HttpAbort>();
    // Abort once the server holds the request, so the test does not race it.
    LoopbackHttpServer server([abort](const RecordedRequest &) {
        // The zero timer puts the abort off until this handler has returned and the event loop
        // turns again, so the server is not in the middle of its own call when the connection
        // goes.
        QTimer::singleShot(0, abort.get(), [abort]() { abort->abort(); });
        return LoopbackHttpServer::stalled();
    });
    HttpClient client;
    EXPECT_EQ(failureKind(client, get(server.url()), {}, abort), HttpError::Kind::Aborted);
    // An already aborted token never sends.
    EXPECT_EQ(failureKind(client, get(server.url()), {}, abort), HttpError::Kind::Aborted);
    // Two sends but one recorded request: the second ended on the token's state before anything
    // went out.
    EXPECT_EQ(server.requests().size(), 1);
}

// However an exchange ends, its deadline's wait ends with it instead of
// running on to its time.
TEST(HttpClient, TheDeadlineWaitsOnTheClientsClockAndEndsWithTheExchange)
{
    LoopbackHttpServer server([](const RecordedRequest &r) {
        if (r.path() == QLatin1String("/stall"))
            return LoopbackHttpServer::stalled();
        return LoopbackHttpServer::json(200, "{}");
    });
    auto clock = std::make_shared<CountingClock>();
    HttpClient client(clock);
    // Spins instead of reading the counter once, since the wait may be let go a few event loop
    // turns after the exchange has ended.
    const auto noWaitLeft = [&clock] { return spinUntil([&clock] { return clock->running == 0; }); };

    // The deadline is ten minutes away, so a wait that merely ran on to its time would still be
    // counted when the spin gives up.
    EXPECT_EQ(waitForTask(client.send(get(server.url(), 600000))).status, 200);
    EXPECT_EQ(clock->started, 1);
    EXPECT_TRUE(noWaitLeft()) << "answered";

    auto abort = std::make_shared<HttpAbort>();
    Completion<HttpResponse> aborted;
    completeFrom(client.send(get(server.url(QStringLiteral("/stall")), 600000), {}, abort), aborted);
    // Two requests in total, the answered one above and this one. Aborting only after the server
    // has it covers an exchange that is really under way.
    ASSERT_TRUE(spinUntil([&server] { return server.requests().size() == 2; }));
    abort->abort();
    ASSERT_TRUE(spinUntil([&aborted] { return aborted.isDone(); }));
    try {
        aborted.get();
        ADD_FAILURE() << "the exchange went on";
    } catch (const HttpError &error) {
        EXPECT_EQ(error.kind(), HttpError::Kind::Aborted);
    }
    EXPECT_EQ(clock->started, 2);
    EXPECT_TRUE(noWaitLeft()) << "aborted";

    // Here the wait runs out by itself after 1 ms. The counter must still come back to zero, and
    // the exchange must have started just one wait, the third overall.
    EXPECT_EQ(failureKind(client, get(server.url(QStringLiteral("/stall")), 1)), HttpError::Kind::Timeout);
    EXPECT_EQ(clock->started, 3);
    EXPECT_TRUE(noWaitLeft()) << "timed out";
}

TEST(HttpClient, EachChunkIsJudgedBeforeItIsKept)
{
    // 204800 bytes, large enough that the body may arrive in several pieces, though the test does
    // not depend on how many.
    const QByteArray body(200 * 1024, 'x');
    LoopbackHttpServer server([&body](const RecordedRequest &) { return LoopbackHttpServer::text(200, body); });
    HttpClient client;

    HttpRequest request = get(server.url());
    qint64 seen = 0;
    request.acceptChunk = [&seen](const QByteArray &chunk, qint64 keptBefore) {
        // The second argument is the number of bytes kept before this chunk. If chunks of 1000 and
        // 500 bytes came first, the third call would get 1500.
        EXPECT_EQ(keptBefore, seen);
        seen += chunk.size();
        return true;
    };
    EXPECT_EQ(waitForTask(client.send(request)).body, body);
    EXPECT_EQ(seen, body.size());

    // A refused chunk ends the exchange; nothing after it is read.
    int calls = 0;
    // Replaces the accepting callback on the same request, so the two sends differ in nothing but
    // the verdict.
    request.acceptChunk = [&calls](const QByteArray &, qint64) {
        ++calls;
        return false;
    };
    EXPECT_EQ(failureKind(client, request), HttpError::Kind::Rejected);
    EXPECT_EQ(calls, 1);
}

TEST(HttpClient, ABodyCutShortOfItsLengthIsNoAnswer)
{
    LoopbackHttpServer server([](const RecordedRequest &) {
        LoopbackHttpServer::Reply reply;
        // The head promises 400 bytes but only the 7 of the small JSON object follow before the
        // connection closes. The fragment is valid JSON by itself, so only the length shows that
        // the answer is incomplete.
        reply.raw = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 400\r\nConnection: close\r\n\r\n{\"a\":1}";
        return reply;
    });
    HttpClient client;
    EXPECT_EQ(failureKind(client, get(server.url())), HttpError::Kind::Connection);
}

// An abort ends the exchange from inside QNetworkReply::abort(), which goes
// on using the reply after its finished signal; an owner that drops the
// client right there must not take the reply with it.
TEST(HttpClient, AClientDroppedAsItsExchangeEndsLeavesTheReplyToTheEventLoop)
{
    // Three ways for the client to end an exchange from its own side, each with the kind it must
    // report.
    enum class End { Deadline, CallerAbort, RefusedHead };
    struct Row {
        const char *name;
        End end;
        HttpError::Kind kind;
    };
    const Row rows[] = {
        {"the deadline", End::Deadline, HttpError::Kind::Timeout},
        {"the caller's abort", End::CallerAbort, HttpError::Kind::Aborted},
        {"a refused head", End::RefusedHead, HttpError::Kind::Rejected},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto abort = std::make_shared<HttpAbort>();
        LoopbackHttpServer proxy([&row](const RecordedRequest &) {
            // Only this row gets an answer, so the head check passed below matters for it alone;
            // the other two stall until the deadline or the abort.
            if (row.end == End::RefusedHead)
                return LoopbackHttpServer::text(200, "<html>", "text/html");
            return LoopbackHttpServer::stalled();
        });
        // The deadline row gets 100 ms. The others get 5000 ms, so their own cause comes first and
        // the reported kind is not Timeout.
        HttpRequest request = get(QUrl(QStringLiteral("http://proxied.invalid/x")), row.end == End::Deadline ? 100 : 5000);
        auto seen = std::make_shared<OwnedExchange>();
        // The returned task is dropped on purpose: a QCoro coroutine goes on running without it,
        // and the test follows it through the shared record.
        exchangeOwningItsClient(seen, proxy.port(), request,
                                [](const HttpResponse &head) { return head.header("Content-Type") == "application/json"; },
                                abort);
        // Holds right after the call, as the coroutine runs up to its first suspension before
        // returning and has picked up the reply by then.
        ASSERT_FALSE(seen->reply.isNull());
        if (row.end == End::CallerAbort) {
            ASSERT_TRUE(spinUntil([&] { return !proxy.requests().isEmpty(); }));
            abort->abort();
            EXPECT_TRUE(seen->ended) << "an abort ends the exchange at once";
        }
        ASSERT_TRUE(spinUntil([&] { return seen->ended; }));
        EXPECT_EQ(seen->failure, row.kind);
        EXPECT_TRUE(seen->replyAliveAtClientEnd);
        // Deferred deletions are flushed by name, because spinning through nested event processing
        // does not necessarily carry them out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(seen->reply.isNull()) << "the reply is freed once the event loop runs";
    }
}

// Work awaiting an exchange of a client that went away ends instead of
// waiting for ever.
TEST(HttpClient, AnExchangeUnderWayWhenItsClientGoesEndsAsTornDown)
{
    LoopbackHttpServer stalled([](const RecordedRequest &) { return LoopbackHttpServer::stalled(); });
    // Held by pointer so that the test can destroy the client at a chosen moment, while the
    // outcome lives on outside it.
    auto client = std::make_unique<HttpClient>();
    Completion<HttpResponse> outcome;
    completeFrom(client->send(get(stalled.url(), 30000)), outcome);
    // Waits for the server to hold the request, so that the client is destroyed in mid-exchange
    // and not before the request has left.
    ASSERT_TRUE(spinUntil([&] { return !stalled.requests().isEmpty(); }));
    client.reset();
    EXPECT_FALSE(outcome.isDone()) << "it ends from the event loop, not inside the destructor";
    ASSERT_TRUE(spinUntil([&] { return outcome.isDone(); }));
    try {
        outcome.get();
        ADD_FAILURE() << "the exchange went on";
    } catch (const HttpError &error) {
        EXPECT_EQ(error.kind(), HttpError::Kind::Aborted);
    }
}

// At shutdown no event loop runs any more: settling it frees the manager of a
// client dropped mid-exchange, whose network thread would otherwise run into
// the process's exit.
TEST(HttpClient, SettlingTheLoopAtShutdownFreesTheManagerOfAClientDroppedMidExchange)
{
    LoopbackHttpServer proxy([](const RecordedRequest &) { return LoopbackHttpServer::stalled(); });
    auto client = std::make_unique<HttpClient>();
    client->manager()->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port()));
    // Taken before the client goes, since there is no other way to reach the manager afterwards;
    // it turns null once the manager is deleted.
    QPointer<QNetworkAccessManager> manager = client->manager();
    Completion<HttpResponse> outcome;
    completeFrom(client->send(get(QUrl(QStringLiteral("http://proxied.invalid/x")), 30000)), outcome);
    ASSERT_TRUE(spinUntil([&] { return !proxy.requests().isEmpty(); }));
    client.reset();
    ASSERT_FALSE(manager.isNull()) << "the manager waits for the event loop";
    // One call has to do both jobs: delete the manager and let the awaiting work finish. No
    // spinning follows, as none would happen at shutdown.
    settleEventLoop();
    EXPECT_TRUE(manager.isNull());
    EXPECT_TRUE(outcome.isDone());
}

// A request with a body starts from the event loop. One aborted before that
// ends at once; Qt 6.4 then starts it all the same, and its reply says it
// finished a second time, when the exchange is long over and must not be
// resumed again.
TEST(HttpClient, AnExchangeAbortedBeforeItsRequestStartedEndsOnce)
{
    LoopbackHttpServer proxy([](const RecordedRequest &) { return LoopbackHttpServer::json(200, R"({"payload":""})"); });
    HttpClient client;
    client.manager()->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port()));
    HttpRequest vote = get(QUrl(QStringLiteral("http://proxied.invalid/v2/rpc/vote")));
    vote.method = "POST";
    vote.body = R"("{\"option\":2}")";
    auto abort = std::make_shared<HttpAbort>();
    Completion<HttpResponse> outcome;
    // No event loop turn may come between this call and the abort below, or the request would
    // already have started and the case would be lost.
    completeFrom(client.send(vote, {}, abort), outcome);
    const auto replies = client.manager()->findChildren<QNetworkReply *>();
    ASSERT_EQ(replies.size(), 1);
    int finishes = 0;
    // Connected before the abort so that the first finish is counted too. The abort gives one and
    // the late start the second, hence the 2 awaited below.
    QObject::connect(replies.front(), &QNetworkReply::finished, [&finishes] { ++finishes; });

    abort->abort();
    ASSERT_TRUE(outcome.isDone()) << "an abort ends the exchange at once";
    try {
        outcome.get();
        ADD_FAILURE() << "the exchange went on";
    } catch (const HttpError &error) {
        EXPECT_EQ(error.kind(), HttpError::Kind::Aborted);
    }
    // The reply outlives its exchange until the loop deletes it; here it
    // lives on to finish again.
    ASSERT_TRUE(spinUntil([&] { return finishes == 2; })) << finishes;
    // Frees the reply while the client and its proxy still exist, before the test's locals are
    // destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(HttpClient, ARequestThatChangesSomethingIsNeverResentByTheNetworkStack)
{
    // The server reads the request whole and closes its kept-alive connection
    // without an answer, the first time only; the stack would resend it on a
    // new connection and the server would do it twice.
    struct Case {
        const char *name;
        QByteArray method;
        // Without a value the method decides: the table expects GET to be resent and POST not. A
        // set value overrides that in either direction.
        std::optional<bool> idempotent;
        bool resent;
    };
    const Case cases[] = {
        {"POST", "POST", std::nullopt, false},
        {"POST marked repeatable", "POST", true, true},
        {"GET", "GET", std::nullopt, true},
        {"GET marked one-shot", "GET", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int seen = 0;
        LoopbackHttpServer server([&seen](const RecordedRequest &r) {
            // The counter moves only for the vote path, because the first condition cuts the
            // second short. The first vote makes it 1 and gets a closed connection; a resent one
            // makes it 2 and gets the 200.
            if (r.path() != QLatin1String("/v2/rpc/vote") || ++seen > 1)
                return LoopbackHttpServer::json(200, R"({"payload":""})");
            LoopbackHttpServer::Reply reply;
            reply.closeAfterBody = true;
            return reply;
        });
        server.setKeepAlive(true);
        HttpClient client;
        // Opens the connection that the vote then reuses. Without it the vote would come on a
        // fresh connection and the case of a kept one closing would not arise.
        ASSERT_EQ(waitForTask(client.send(get(server.url(QStringLiteral("/v2/rpc/ready"))))).status, 200);
        ASSERT_EQ(server.connectionCount(), 1);

        HttpRequest vote = get(server.url(QStringLiteral("/v2/rpc/vote")));
        vote.method = c.method;
        if (c.method == "POST")
            vote.body = R"("{\"option\":2}")";
        vote.idempotent = c.idempotent;
        if (c.resent) {
            EXPECT_EQ(waitForTask(client.send(vote)).status, 200);
            // The caller sees a plain success, so only the server's count reveals that the request
            // was delivered twice.
            EXPECT_EQ(seen, 2);
            continue;
        }
        EXPECT_EQ(failureKind(client, vote), HttpError::Kind::Connection);
        EXPECT_EQ(seen, 1);
        EXPECT_EQ(server.connectionCount(), 1); // it came on the kept-alive connection
        if (c.method == "POST") {
            // The server had the whole body before it closed, so it may well have acted on the
            // request; that is why a repeat would matter.
            EXPECT_EQ(server.requests().last().body, R"("{\"option\":2}")");
        }
    }
}
