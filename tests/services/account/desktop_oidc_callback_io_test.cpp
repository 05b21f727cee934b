/*
 * Drives the sign-in callback listener through real loopback sockets and checks both of its
 * results: the page the browser gets and the outcome the app gets. The Listener fixture injects
 * the clock, the browser launch and the port binding, starts authorize() and stores its ending in
 * a Completion. A test then sends request bytes to the port and reads the outcome as a value, an
 * empty value or a failure message. An attempt is used up once it starts, so table tests build a
 * fresh Listener for each row. Requests must wait until the launch is recorded, because the port
 * is open by then.
 */
#include "services/account/desktop_oidc_callback_io.h"

#include "support/fixed_day_clock.h"
#include "support/reserved_loopback_port.h"
#include "support/task_wait.h"
#include "support/test_util.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

const QString kIssuer = QStringLiteral("https://idp.example");
const QByteArray kIss = "iss=https%3A%2F%2Fidp.example";

// A default answer has status 0, so a connection that never came up fails the caller's status
// check instead of passing unnoticed.
struct RawAnswer {
    int status = 0;
    QByteArray head;
    QByteArray body;
};

// Sends bytes as they are and reads until the listener closes.
RawAnswer sendRaw(quint16 port, const QByteArray &bytes)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!spinUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }))
        return {};
    socket.write(bytes);
    QByteArray all;
    // Spinning keeps the event loop running, which the listener needs in order to answer, since it
    // lives in the same thread as this client.
    spinUntil([&] {
        all += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    });
    // Takes whatever is still buffered when polling ends, whether the listener closed or the spin
    // gave up.
    all += socket.readAll();
    RawAnswer answer;
    const qsizetype end = all.indexOf("\r\n\r\n");
    answer.head = all.left(end);
    answer.body = end < 0 ? QByteArray() : all.mid(end + 4);
    // "HTTP/1.1 " fills offsets 0 to 8, so the three characters from offset 9 are the code:
    // "HTTP/1.1 409 ..." gives 409. Text that is not a number gives 0.
    answer.status = all.mid(9, 3).toInt();
    return answer;
}

// Builds a request the listener accepts as to method, path and Host, so only the query decides the
// result. The query goes in as it is, and callers must percent-encode it themselves.
QByteArray get(quint16 port, const QByteArray &query)
{
    return "GET /callback?" + query + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n\r\n";
}

// Holds one sign-in attempt with its injected parts. The launch and bind lambdas capture this, so
// the object has to stay at its address and outlive the attempt. They read launchResult and
// handOver only when called, which lets a test change either one between construction and start().
struct Listener {
    // Real waits on a fixed day: the three-minute limit never ends a test
    // that does not bring its own clock.
    std::shared_ptr<Clock> clock = std::make_shared<FixedDayClock>();
    bool launchResult = true;
    QList<QUrl> opened;
    int binds = 0;
    // Must stay declared before port, because members are initialized in declaration order and
    // port is read from it.
    ReservedLoopbackPort reserved;
    quint16 port = reserved.port();
    bool handOver = true; // false: the port stays taken, as by another program
    std::shared_ptr<BoundedDesktopOidcCallback> callback;
    Completion<std::optional<QUrl>> outcome;

    Listener(std::shared_ptr<Clock> withClock = {})
    {
        if (withClock)
            clock = withClock;
        auto launch = [this](QUrl url) -> QCoro::Task<bool> {
            // Recorded before the result is returned, so a launch that reports failure still shows
            // up in opened.
            opened.append(url);
            co_return launchResult;
        };
        auto bind = [this, takeReserved = reserved.binder()](quint16 p) -> QCoro::Task<std::shared_ptr<QTcpServer>> {
            // Counted ahead of the branch, so zero proves that no bind was tried at all, not
            // merely that none succeeded.
            ++binds;
            // With handOver false the reservation keeps the port, and the ordinary bind runs into
            // a port already in use.
            if (!handOver)
                co_return co_await DesktopOidcCallbackProbe::bindLoopback(p);
            co_return co_await takeReserved(p);
        };
        callback = BoundedDesktopOidcCallback::_(launch, clock, {}, bind);
    }
    QUrl redirect() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/callback").arg(port)); }
    void start(const QString &state = QStringLiteral("st"))
    {
        auto build = [](const QUrl &used) {
            // The redirect is appended without encoding, so the opened address shows word for word
            // which redirect authorize() passed in.
            return QUrl(QStringLiteral("https://idp.example/authorize?redirect_uri=") + used.toString());
        };
        completeFrom(callback->authorize(build, QUrl(kIssuer), redirect(), state), outcome);
    }
    void startAndWaitForBrowser()
    {
        start();
        // Also stops when the attempt ends before any launch, so an early failure does not use up
        // the whole wait. Tests that depend on the launch check opened or listening() afterwards.
        spinUntil([&] { return !opened.isEmpty() || outcome.isDone(); });
    }
    std::optional<QUrl> result() { return waitForTask(outcome.wait()); }
    // Turns the outcome into text for comparison. An attempt that ends without an exception yields
    // a marker that equals no real message, and an exception of another type passes through and
    // fails the test.
    QString failure()
    {
        try {
            waitForTask(outcome.wait());
        } catch (const DesktopOidcCallbackException &error) {
            return error.message();
        }
        return QStringLiteral("<no failure>");
    }
    bool listening() const { return reserved.listenerOpen(); }
};

} // namespace

TEST(BoundedDesktopOidcCallback, TakesTheRedirectAndAnswersTheShortPage)
{
    Listener listener;
    listener.startAndWaitForBrowser();
    ASSERT_EQ(listener.opened.size(), 1);
    EXPECT_EQ(listener.opened.first().toString(),
              QStringLiteral("https://idp.example/authorize?redirect_uri=http://127.0.0.1:%1/callback").arg(listener.port));

    // The state equals the one start() passes by default, and kIss is the percent-encoded form of
    // kIssuer; both have to match for the redirect to be taken.
    const RawAnswer answer = sendRaw(listener.port, get(listener.port, "code=abc&state=st&" + kIss));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "<!doctype html><html><head><meta charset=\"utf-8\"><title>Tamsel sign-in</title></head>"
                           "<body><p>Return to Tamsel to finish signing in.</p></body></html>");
    for (const char *header : {"Content-Type: text/html; charset=utf-8", "Cache-Control: no-store",
                               "Content-Security-Policy: default-src 'none'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'",
                               "Referrer-Policy: no-referrer", "X-Content-Type-Options: nosniff"})
        EXPECT_TRUE(answer.head.contains(header)) << header;

    const auto uri = listener.result();
    ASSERT_TRUE(uri);
    // The query comes back exactly as sent: the issuer keeps its %3A and %2F, so decoding is left
    // to whoever receives the address.
    EXPECT_EQ(uri->toString(QUrl::FullyEncoded),
              QStringLiteral("http://127.0.0.1:%1/callback?code=abc&state=st&%2").arg(listener.port).arg(QString::fromLatin1(kIss)));
    EXPECT_FALSE(listener.listening());
}

TEST(BoundedDesktopOidcCallback, PageReachesABrowserThatReadsItLate)
{
    Listener listener;
    listener.startAndWaitForBrowser();
    // A plain socket outside the event loop: a browser that sends the
    // redirect and reads the answer only after the app has moved on.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // A failed ASSERT returns from the test at once, so the descriptor is closed by a destructor
    // and not by a last line that might be skipped.
    const struct Close {
        int fd;
        ~Close() { ::close(fd); }
    } closeFd{fd};
    // Without this limit a connection that is never closed would block recv() for good and hang
    // the run; now recv() gives -1 after 30 seconds.
    const timeval hangGuard{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &hangGuard, sizeof hangGuard);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(listener.port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // This blocking call returns although the event loop is not running, because the kernel
    // completes the handshake for a listening socket before the app accepts it.
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    const QByteArray request = get(listener.port, "code=abc&state=st&" + kIss);
    ASSERT_EQ(::send(fd, request.constData(), size_t(request.size()), 0), ssize_t(request.size()));

    // Waiting here runs the event loop, so the listener reads, answers and finishes while the page
    // still lies unread on this side.
    ASSERT_TRUE(listener.result());
    EXPECT_FALSE(listener.listening());

    QByteArray all;
    char chunk[4096];
    ssize_t got = 0;
    while ((got = ::recv(fd, chunk, sizeof chunk, 0)) > 0)
        all.append(chunk, got);
    // recv() gives 0 only after an orderly end of stream. A reset, which can discard a page not
    // yet read, or the time-out gives -1.
    EXPECT_EQ(got, 0) << "the connection ended without a clean close";
    EXPECT_TRUE(all.startsWith("HTTP/1.1 200 OK\r\n")) << all.left(40).data();
    EXPECT_TRUE(all.endsWith("<p>Return to Tamsel to finish signing in.</p></body></html>"));
}

// Three endings are told apart: a code gives the address, access_denied gives an empty value
// because the user canceled, and another provider error throws. The 2048 character code is the
// longest accepted; the refusal table below holds the 2049 case.
TEST(BoundedDesktopOidcCallback, ProviderAnswersAreReadByTheirCase)
{
    const struct {
        const char *name;
        QByteArray query;
        int status;
        const char *paragraph;
        const char *failure; // none: an outcome without failure
        bool hasUri;
    } cases[] = {
        {"code of 2048", "code=" + QByteArray(2048, 'c') + "&state=st&" + kIss, 200, "Return to Tamsel to finish signing in.", nullptr, true},
        {"session state", "code=c&session_state=x&state=st&" + kIss, 200, "Return to Tamsel to finish signing in.", nullptr, true},
        {"access denied", "error=access_denied&state=st&" + kIss, 200, "Sign-in was canceled. Return to Tamsel.", nullptr, false},
        {"provider error", "error=server_error&error_description=boom&state=st&" + kIss, 400,
         "Sign-in could not continue. Return to Tamsel and try again.", "The account provider could not complete sign-in. Try again.", false},
    };
    for (const auto &c : cases) {
        Listener listener;
        listener.startAndWaitForBrowser();
        const RawAnswer answer = sendRaw(listener.port, get(listener.port, c.query));
        EXPECT_EQ(answer.status, c.status) << c.name;
        EXPECT_TRUE(answer.body.contains(c.paragraph)) << c.name;
        // failure() and result() wait on the same outcome, but result() would let the exception of
        // a failing row escape, so the row chooses which one to call.
        if (c.failure) {
            EXPECT_EQ(listener.failure(), QString::fromLatin1(c.failure)) << c.name;
        } else {
            EXPECT_EQ(listener.result().has_value(), c.hasUri) << c.name;
        }
    }
}

// One refused request ends the whole attempt: the browser gets an error page, the app gets one
// fixed message whatever the status, and the port closes. The listener does not stay open for a
// better request.
TEST(BoundedDesktopOidcCallback, MalformedCallbacksAreRefused)
{
    const struct {
        const char *name;
        std::function<QByteArray(QByteArray host)> request;
        int status;
    } cases[] = {
        {"POST", [](QByteArray h) { return "POST /callback?code=c&state=st&" + kIss + " HTTP/1.1\r\nHost: " + h + "\r\nContent-Length: 0\r\n\r\n"; }, 405},
        {"other path", [](QByteArray h) { return "GET /favicon.ico HTTP/1.1\r\nHost: " + h + "\r\n\r\n"; }, 404},
        {"host by name", [](QByteArray h) { return "GET /callback?code=c&state=st&" + kIss + " HTTP/1.1\r\nHost: localhost" + h.mid(9) + "\r\n\r\n"; }, 400},
        {"duplicate host", [](QByteArray h) { return "GET /callback?code=c&state=st&" + kIss + " HTTP/1.1\r\nHost: " + h + "\r\nHost: " + h + "\r\n\r\n"; }, 400},
        {"no host", [](QByteArray) { return "GET /callback?code=c&state=st&" + kIss + " HTTP/1.1\r\n\r\n"; }, 400},
        {"body", [](QByteArray h) { return "GET /callback?code=c&state=st&" + kIss + " HTTP/1.1\r\nHost: " + h + "\r\nContent-Length: 3\r\n\r\nabc"; }, 400},
        {"chunked body", [](QByteArray h) { return "GET /callback?code=c&state=st&" + kIss + " HTTP/1.1\r\nHost: " + h + "\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"; }, 400},
        {"fragment", [](QByteArray h) { return "GET /callback?code=c&state=st&" + kIss + "#x HTTP/1.1\r\nHost: " + h + "\r\n\r\n"; }, 400},
        {"oversized query", [](QByteArray h) { return "GET /callback?code=c&state=st&" + kIss + "&pad=" + QByteArray(8200, 'p') + " HTTP/1.1\r\nHost: " + h + "\r\n\r\n"; }, 400},
        {"wrong state", [](QByteArray h) { return "GET /callback?code=c&state=other&" + kIss + " HTTP/1.1\r\nHost: " + h + "\r\n\r\n"; }, 400},
        {"repeated state", [](QByteArray h) { return "GET /callback?code=c&state=st&state=st&" + kIss + " HTTP/1.1\r\nHost: " + h + "\r\n\r\n"; }, 400},
        {"wrong issuer", [](QByteArray h) { return "GET /callback?code=c&state=st&iss=https%3A%2F%2Fidp.example%2F HTTP/1.1\r\nHost: " + h + "\r\n\r\n"; }, 400},
        {"repeated issuer", [](QByteArray h) { return "GET /callback?code=c&state=st&" + kIss + "&" + kIss + " HTTP/1.1\r\nHost: " + h + "\r\n\r\n"; }, 400},
        {"no issuer", [](QByteArray h) { return "GET /callback?code=c&state=st HTTP/1.1\r\nHost: " + h + "\r\n\r\n"; }, 400},
        {"extra parameter", [](QByteArray h) { return "GET /callback?code=c&scope=x&state=st&" + kIss + " HTTP/1.1\r\nHost: " + h + "\r\n\r\n"; }, 400},
        {"code of 2049", [](QByteArray h) { return "GET /callback?code=" + QByteArray(2049, 'c') + "&state=st&" + kIss + " HTTP/1.1\r\nHost: " + h + "\r\n\r\n"; }, 400},
        {"empty code", [](QByteArray h) { return "GET /callback?code=&state=st&" + kIss + " HTTP/1.1\r\nHost: " + h + "\r\n\r\n"; }, 400},
        {"malformed error", [](QByteArray h) { return "GET /callback?error=Access+Denied&state=st&" + kIss + " HTTP/1.1\r\nHost: " + h + "\r\n\r\n"; }, 400},
        {"not HTTP", [](QByteArray) { return QByteArray("hello\r\n\r\n"); }, 400},
    };
    for (const auto &c : cases) {
        Listener listener;
        listener.startAndWaitForBrowser();
        const QByteArray host = "127.0.0.1:" + QByteArray::number(listener.port);
        const RawAnswer answer = sendRaw(listener.port, c.request(host));
        EXPECT_EQ(answer.status, c.status) << c.name;
        EXPECT_TRUE(answer.body.contains("Sign-in could not continue. Return to Tamsel and try again.")) << c.name;
        EXPECT_EQ(listener.failure(), QStringLiteral("Desktop callback was refused.")) << c.name;
        EXPECT_FALSE(listener.listening()) << c.name;
    }
}

TEST(BoundedDesktopOidcCallback, RequestDuringEvaluationGetsConflict)
{
    Listener listener;
    listener.startAndWaitForBrowser();
    QTcpSocket a;
    QTcpSocket b;
    a.connectToHost(QHostAddress::LocalHost, listener.port);
    b.connectToHost(QHostAddress::LocalHost, listener.port);
    // Both connections stand before either one writes, so the second request can arrive while the
    // first is still being evaluated.
    ASSERT_TRUE(a.waitForConnected(2000) && b.waitForConnected(2000));
    a.write(get(listener.port, "code=first&state=st&" + kIss));
    b.write(get(listener.port, "code=second&state=st&" + kIss));
    QByteArray fromA;
    QByteArray fromB;
    spinUntil([&] {
        fromA += a.readAll();
        fromB += b.readAll();
        return a.state() == QAbstractSocket::UnconnectedState && b.state() == QAbstractSocket::UnconnectedState;
    });
    const auto uri = listener.result();
    ASSERT_TRUE(uri);
    // Arrival order is not fixed between two sockets, so the winner is read from the returned
    // address and the other one must have got the 409.
    const bool firstWon = uri->query().contains(QStringLiteral("code=first"));
    EXPECT_TRUE((firstWon ? fromB : fromA).startsWith("HTTP/1.1 409")) << fromA.left(20).data() << fromB.left(20).data();
    EXPECT_TRUE((firstWon ? fromA : fromB).startsWith("HTTP/1.1 200"));
}

TEST(BoundedDesktopOidcCallback, CancelBeforeAuthorizeGivesNoneWithoutBinding)
{
    Listener listener;
    // Canceling first is remembered: the later authorize() ends with an empty value, and neither
    // the port nor the browser is touched.
    waitForTask(listener.callback->cancel());
    listener.start();
    EXPECT_FALSE(listener.result().has_value());
    EXPECT_EQ(listener.binds, 0);
    EXPECT_TRUE(listener.opened.isEmpty());
}

TEST(BoundedDesktopOidcCallback, CancelDuringTheWaitGivesNoneAndCloses)
{
    Listener listener;
    listener.startAndWaitForBrowser();
    // Confirms the port was open before the cancel; otherwise the closed port checked at the end
    // would prove nothing.
    ASSERT_TRUE(listener.listening());
    waitForTask(listener.callback->cancel());
    EXPECT_FALSE(listener.result().has_value());
    EXPECT_FALSE(listener.listening());
}

TEST(BoundedDesktopOidcCallback, RefusalsBeforeTheWait)
{
    {
        SCOPED_TRACE("port taken");
        Listener listener;
        listener.handOver = false;
        listener.start();
        EXPECT_EQ(listener.failure(), QStringLiteral("Desktop sign-in could not bind port %1. Close the other sign-in and try again.")
                                          .arg(listener.port));
        EXPECT_TRUE(listener.opened.isEmpty());
    }
    {
        SCOPED_TRACE("browser did not open");
        Listener listener;
        listener.launchResult = false;
        listener.start();
        EXPECT_EQ(listener.failure(), QStringLiteral("The sign-in browser did not open."));
        // The port is bound before the browser is launched, so a failed launch has to release it
        // again.
        EXPECT_FALSE(listener.listening());
    }
    {
        SCOPED_TRACE("empty state");
        Listener listener;
        // A state is needed to tie the redirect to this attempt, so an empty one is refused.
        listener.start(QString());
        EXPECT_EQ(listener.failure(), QStringLiteral("Desktop sign-in redirect is not assigned."));
    }
    {
        SCOPED_TRACE("authorize twice");
        Listener listener;
        listener.startAndWaitForBrowser();
        auto build = [](const QUrl &u) { return u; };
        try {
            // An object serves one attempt only. The second call throws even though its arguments
            // are valid and the first is still waiting.
            waitForTask(listener.callback->authorize(build, QUrl(kIssuer), listener.redirect(), QStringLiteral("st")));
            ADD_FAILURE() << "a second authorize ran";
        } catch (const DesktopOidcCallbackException &error) {
            EXPECT_EQ(error.message(), QStringLiteral("Retry sign-in with a new attempt."));
        }
        // Ends the first attempt, which is still waiting, before the Listener that its lambdas
        // point to is destroyed.
        waitForTask(listener.callback->cancel());
    }
}

TEST(BoundedDesktopOidcCallback, WholeStepIsBoundedTo180Seconds)
{
    auto clock = std::make_shared<FakeClock>();
    const qint64 started = clock->monotonicMs();
    Listener listener(clock);
    listener.start();
    EXPECT_EQ(listener.failure(), QStringLiteral("Desktop sign-in timed out. Try again."));
    // The limit covers the whole step, bind and launch included: 3 x 60 x 1000 = 180000 ms on the
    // fake clock. Separate limits that added up would give a larger difference.
    EXPECT_EQ(clock->monotonicMs() - started, 180000);
    EXPECT_FALSE(listener.listening());
}
