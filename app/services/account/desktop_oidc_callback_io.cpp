#include "services/account/desktop_oidc_callback_io.h"

#include "channel_names.h"
#include "message_channel.h"
#include "utils/deadline.h"
#include "utils/log.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QVariantMap>

namespace {

const QString kRefused = QStringLiteral("Desktop callback was refused.");
const QString kBrowserNotOpened = QStringLiteral("The sign-in browser did not open.");

// Gives a task's result the same type as the empty value that marks a stop, so both can complete
// the one race in _untilStopped.
template<typename T>
QCoro::Task<std::optional<T>> asOptional(QCoro::Task<T> task)
{
    co_return std::optional<T>(co_await std::move(task));
}
// The query may hold 8192 bytes; the rest of a browser's head fits easily.
constexpr qsizetype kHeadLimit = 32 * 1024;
// Counts characters after decoding, unlike the limit on the whole query, which counts raw bytes.
constexpr qsizetype kValueLimit = 2048;

// status and paragraph go to the browser; outcome and failure go to _finish. An outcome means
// success, a failure becomes an exception, and neither means the user cancelled.
struct Evaluation {
    int status = 400;
    QString paragraph;
    std::optional<QUrl> outcome;
    std::optional<QString> failure;
};

Evaluation refused(int status)
{
    return {status, QStringLiteral("Sign-in could not continue. Return to Tamsel and try again."), std::nullopt, kRefused};
}

// Headers stay a list, not a map, so that evaluate can notice a repeated one.
struct RequestHead {
    QByteArray method;
    QByteArray target;
    QList<std::pair<QByteArray, QByteArray>> headers;
};

// Expects the head up to and including the line end of its last header. "GET /callback
// HTTP/1.1\r\nHost: x\r\n" splits into three lines, and the empty third one ends the header loop.
std::optional<RequestHead> parseHead(const QByteArray &head)
{
    const QList<QByteArray> lines = head.split('\n');
    if (lines.isEmpty())
        return std::nullopt;
    RequestHead request;
    const QList<QByteArray> parts = lines.first().trimmed().split(' ');
    // split keeps empty parts, so a doubled space yields a fourth part and the request line is
    // refused.
    if (parts.size() != 3 || !parts[2].startsWith("HTTP/1."))
        return std::nullopt;
    request.method = parts[0];
    request.target = parts[1];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        if (line.isEmpty())
            break;
        const qsizetype colon = line.indexOf(':');
        // Refuses a line without a colon and one whose name is empty.
        if (colon <= 0)
            return std::nullopt;
        request.headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    }
    return request;
}

// Works on its arguments alone and changes no state. Method, path, Host, body and query form are
// checked first, then state and issuer; only after those match is a code or an error looked at.
Evaluation evaluate(const std::optional<RequestHead> &parsed, const QUrl &redirectUsed, const QString &issuer,
                    const QString &expectedState)
{
    if (!parsed)
        return refused(400);
    const RequestHead &request = *parsed;
    if (request.method != "GET")
        return refused(405);
    const qsizetype question = request.target.indexOf('?');
    const QByteArray path = question < 0 ? request.target : request.target.left(question);
    if (path != "/callback")
        return refused(404);

    // Collected as lists because the number of occurrences matters as much as the value.
    QList<QByteArray> hosts;
    bool chunked = false;
    QList<QByteArray> lengths;
    for (const auto &[name, value] : request.headers) {
        if (name == "host")
            hosts.append(value);
        else if (name == "content-length")
            lengths.append(value);
        else if (name == "transfer-encoding" && value.toLower().contains("chunked"))
            chunked = true;
    }
    if (hosts.size() != 1 || hosts.first() != "127.0.0.1:" + QByteArray::number(redirectUsed.port()))
        return refused(400);
    // A callback carries no body. Only a missing Content-Length or a single literal "0" passes.
    if (chunked || lengths.size() > 1 || (lengths.size() == 1 && lengths.first() != "0"))
        return refused(400);
    if (request.target.contains('#'))
        return refused(400);
    const QByteArray rawQuery = question < 0 ? QByteArray() : request.target.mid(question + 1);
    if (rawQuery.size() > 8192)
        return refused(400);

    const auto params = parseCallbackQuery(rawQuery);
    if (!params)
        return refused(400);
    // A repeated name is refused, as it would be unclear which value counts. Names are compared
    // after decoding, so "st%61te" collides with "state".
    QHash<QString, QString> values;
    for (const auto &[name, value] : *params) {
        if (values.contains(name))
            return refused(400);
        values.insert(name, value);
    }
    if (!values.contains(QStringLiteral("state")) || values.value(QStringLiteral("state")) != expectedState)
        return refused(400);
    if (!values.contains(QStringLiteral("iss")) || values.value(QStringLiteral("iss")) != issuer)
        return refused(400);

    // Tells whether no name outside the list occurs; it does not require the listed names to be
    // present.
    auto namesWithin = [&values](std::initializer_list<const char *> allowed) {
        QSet<QString> set;
        for (const char *name : allowed)
            set.insert(QString::fromLatin1(name));
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (!set.contains(it.key()))
                return false;
        }
        return true;
    };

    // Every path in this branch returns, so a request with both "code" and "error" is refused
    // because "error" is not among the names allowed here.
    if (values.contains(QStringLiteral("code"))) {
        const QString code = values.value(QStringLiteral("code"));
        if (namesWithin({"code", "state", "iss", "session_state"}) && !code.isEmpty() && code.size() <= kValueLimit) {
            // The query is attached as received, not rebuilt from the decoded pairs, so its
            // escapes reach the caller unchanged. Strict mode makes a malformed query invalidate
            // the address, which the next test catches.
            QUrl outcome = redirectUsed;
            outcome.setQuery(QString::fromLatin1(rawQuery), QUrl::StrictMode);
            if (!outcome.isValid())
                return refused(400);
            return {200, QStringLiteral("Return to Tamsel to finish signing in."), outcome, std::nullopt};
        }
        return refused(400);
    }

    static const QRegularExpression errorCode(QStringLiteral("^[a-z][a-z0-9_]{0,127}$"));
    bool providerError = namesWithin({"error", "state", "iss", "session_state", "error_description", "error_uri"})
                         && values.contains(QStringLiteral("error"))
                         && errorCode.match(values.value(QStringLiteral("error"))).hasMatch();
    // Stops at the first value that is too long; the length rule covers all parameters of an error
    // callback, not just the error code.
    for (auto it = values.cbegin(); providerError && it != values.cend(); ++it) {
        if (it.value().size() > kValueLimit)
            providerError = false;
    }
    if (!providerError)
        return refused(400);
    // Leaving outcome and failure both empty makes authorize return no address, where other
    // provider errors make it throw.
    if (values.value(QStringLiteral("error")) == QLatin1String("access_denied"))
        return {200, QStringLiteral("Sign-in was canceled. Return to Tamsel."), std::nullopt, std::nullopt};
    return {400, QStringLiteral("Sign-in could not continue. Return to Tamsel and try again."), std::nullopt,
            QStringLiteral("The account provider could not complete sign-in. Try again.")};
}

// A status without a case here is sent as "Bad Request", so a new one needs its own entry.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    default: return "Bad Request";
    }
}

// The paragraph enters the markup unescaped, so it has to be fixed text like that supplied by
// evaluate, not a value from the request.
QByteArray pageAnswer(int status, const QString &paragraph)
{
    const QByteArray body = "<!doctype html><html><head><meta charset=\"utf-8\"><title>Tamsel sign-in</title></head><body><p>"
                            + paragraph.toUtf8() + "</p></body></html>";
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    answer += "Content-Type: text/html; charset=utf-8\r\n"
              "Cache-Control: no-store\r\n"
              "Content-Security-Policy: default-src 'none'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'\r\n"
              "Referrer-Policy: no-referrer\r\n"
              "X-Content-Type-Options: nosniff\r\n";
    // body already holds UTF-8, so its size is the byte count that Content-Length requires.
    answer += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    return answer;
}

// Sends `answer` and closes the connection, waiting at most `limit`.
QCoro::Task<> answerAndClose(QPointer<QTcpSocket> socket, QByteArray answer, std::chrono::milliseconds limit)
{
    if (!socket)
        co_return;
    // Whichever comes first ends the wait: the peer disconnecting, the socket being deleted, or
    // the time limit.
    Completion<void> done;
    QObject::connect(socket, &QAbstractSocket::disconnected, socket, [done]() mutable { done.setValue(); });
    QObject::connect(socket, &QObject::destroyed, [done]() mutable { done.setValue(); });
    QTimer::singleShot(limit, [done]() mutable { done.setValue(); });
    socket->write(answer);
    // Closes only after pending bytes are written, so the answer still goes out. A socket that was
    // already unconnected emits no signal, hence the state test below.
    socket->disconnectFromHost();
    if (socket && socket->state() == QAbstractSocket::UnconnectedState)
        done.setValue();
    co_await done.wait();
}

} // namespace

// An empty bind selects the real loopback listener; a given one replaces it.
BoundedDesktopOidcCallback::BoundedDesktopOidcCallback(DesktopOidcLauncher launch, std::shared_ptr<Clock> clock,
                                                       DesktopOidcCallbackLimits limits, DesktopOidcBinder bind)
    : m_bind(bind ? std::move(bind) : DesktopOidcBinder(&BoundedDesktopOidcCallback::_bindLoopback)),
      m_launch(std::move(launch)), m_clock(std::move(clock)), m_limits(limits)
{
}

BoundedDesktopOidcCallback::~BoundedDesktopOidcCallback()
{
    if (m_server)
        m_server->close();
}

std::shared_ptr<BoundedDesktopOidcCallback> BoundedDesktopOidcCallback::_(DesktopOidcLauncher launch,
                                                                          std::shared_ptr<Clock> clock,
                                                                          DesktopOidcCallbackLimits limits,
                                                                          DesktopOidcBinder bind)
{
    return std::shared_ptr<BoundedDesktopOidcCallback>(
        new BoundedDesktopOidcCallback(std::move(launch), std::move(clock), limits, std::move(bind)));
}

QCoro::Task<std::shared_ptr<QTcpServer>> BoundedDesktopOidcCallback::_bindLoopback(quint16 port)
{
    // deleteLater: the server may be closed from inside one of its own signals.
    std::shared_ptr<QTcpServer> server(new QTcpServer(), [](QTcpServer *s) { s->deleteLater(); });
    if (!server->listen(QHostAddress(QHostAddress::LocalHost), port))
        throw DesktopOidcCallbackException(server->errorString());
    co_return server;
}

// Races a task against stopGiven; an empty result means stopped. Nothing here ends the losing
// task, so work with lasting effects must clean up by itself, as _bindClosingLate does.
template<typename T>
QCoro::Task<std::optional<T>> BoundedDesktopOidcCallback::_untilStopped(QCoro::Task<T> task)
{
    if (m_stopped)
        co_return std::nullopt;
    Completion<std::optional<T>> race;
    const auto connection = connect(this, &BoundedDesktopOidcCallback::stopGiven, this,
                                    [race]() mutable { race.setValue(std::nullopt); });
    completeFrom<std::optional<T>>(asOptional(std::move(task)), race);
    // Drops the signal connection on every exit, including when the task's exception leaves the
    // wait.
    struct Disconnect {
        QMetaObject::Connection connection;
        ~Disconnect() { QObject::disconnect(connection); }
    } disconnect{connection};
    co_return co_await race.wait();
}

// Covers a bind that outlasts its deadline: authorize has then failed and set m_stopped, so the
// late server is closed here and does not hold the port.
QCoro::Task<std::shared_ptr<QTcpServer>> BoundedDesktopOidcCallback::_bindClosingLate(quint16 port)
{
    QPointer<BoundedDesktopOidcCallback> self(this);
    auto server = co_await m_bind(port);
    if (!self || self->m_stopped) {
        // A bind that completes after the step ended leaves nothing open.
        if (server)
            server->close();
    }
    co_return server;
}

QCoro::Task<std::optional<QUrl>> BoundedDesktopOidcCallback::authorize(UrlBuilder buildUrl, QUrl issuer,
                                                                        QUrl redirectUri, QString expectedState)
{
    // Keeps the object alive across the awaits even if the caller lets go of its pointer.
    auto keepAlive = shared_from_this();
    if (m_started)
        throw DesktopOidcCallbackException(QStringLiteral("Retry sign-in with a new attempt."));
    m_started = true;
    // After a cancel that came before the start, m_result is already settled and this returns at
    // once.
    if (m_stopped)
        co_return co_await m_result.wait();
    if (!validDesktopOidcRedirect(redirectUri) || expectedState.isEmpty())
        throw DesktopOidcCallbackException(QStringLiteral("Desktop sign-in redirect is not assigned."));

    m_timerId = 1;
    m_overallWait = std::make_unique<QObject>();
    // Deliberately not awaited: it runs beside the steps below, so the overall limit covers
    // binding and launching as well as the wait for the browser.
    _runTimer(m_timerId);

    const quint16 port = quint16(redirectUri.port());
    // Tells the catch block which step failed: the port message applies until the server is set
    // up, the browser message afterwards.
    bool binding = true;
    try {
        // Two levels of absence: an empty optional means the attempt was stopped, while a null
        // pointer inside it means the bind gave no server.
        const std::optional<std::shared_ptr<QTcpServer>> bound =
            co_await _untilStopped(withDeadline(_bindClosingLate(port), m_limits.bind));
        const std::shared_ptr<QTcpServer> server = bound.value_or(nullptr);
        if (!bound) {
            // Stopped while binding: nothing was set up.
        } else if (m_stopped) {
            if (server)
                server->close();
        } else {
            // This text does not reach the user, since the catch block below replaces it with the
            // message naming the port.
            if (!server || server->serverPort() != port)
                throw DesktopOidcCallbackException(QStringLiteral("bound another port"));
            // These fields are set before newConnection is connected, because _handle compares
            // requests against them.
            m_server = server;
            m_redirectUsed = redirectUri;
            m_redirectUsed.setPort(server->serverPort());
            m_issuer = issuer.toString();
            m_expectedState = expectedState;
            connect(server.get(), &QTcpServer::newConnection, this, &BoundedDesktopOidcCallback::_onConnection);
            connect(server.get(), &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
                _finish(std::nullopt, QStringLiteral("Desktop callback is unavailable."));
            });

            binding = false;
            const QUrl authorizationUrl = buildUrl(m_redirectUsed);
            const std::optional<bool> opened =
                co_await _untilStopped(withDeadline(m_launch(authorizationUrl), m_limits.launch));
            // Only an explicit false ends the attempt here. An empty value means it was already
            // stopped, and true leaves it waiting for the callback.
            if (opened && !*opened)
                _finish(std::nullopt, kBrowserNotOpened);
        }
    } catch (...) {
        if (binding)
            _finish(std::nullopt, QStringLiteral("Desktop sign-in could not bind port %1. Close the other sign-in and try again.")
                                      .arg(port));
        else
            _finish(std::nullopt, kBrowserNotOpened);
    }

    std::optional<QUrl> outcome;
    // Held back because co_await is not allowed inside a catch handler, and the server has to be
    // closed before the error is passed on.
    std::exception_ptr failure;
    try {
        outcome = co_await m_result.wait();
    } catch (...) {
        failure = std::current_exception();
    }
    m_timerId = 0;
    co_await _close();
    if (failure)
        std::rethrow_exception(failure);
    co_return outcome;
}

// The clock is copied and self re-tested because the object may be gone when the delay ends. A
// changed m_timerId means the attempt is over and must not be reported as timed out.
QCoro::Task<> BoundedDesktopOidcCallback::_runTimer(quint64 timerId)
{
    QPointer<BoundedDesktopOidcCallback> self(this);
    auto clock = m_clock;
    co_await clock->delay(m_limits.overall, m_overallWait.get());
    if (!self || self->m_timerId != timerId)
        co_return;
    self->_finish(std::nullopt, QStringLiteral("Desktop sign-in timed out. Try again."));
}

// The first call decides the result. Later ones leave it alone and merely repeat the closing, so a
// timeout after a valid callback changes nothing.
void BoundedDesktopOidcCallback::_finish(std::optional<QUrl> outcome, std::optional<QString> failure)
{
    if (!m_result.isDone()) {
        if (failure)
            m_result.setError(std::make_exception_ptr(DesktopOidcCallbackException(*failure)));
        else
            m_result.setValue(std::move(outcome));
    }
    if (!m_stopped) {
        // Set before the signal goes out, so code that runs in response already sees the attempt
        // as stopped.
        m_stopped = true;
        emit stopGiven();
    }
    m_timerId = 0;
    m_overallWait.reset();
    // Not awaited, since a QCoro task starts at once: the server is closed before this call
    // returns.
    _close();
}

// Passing neither address nor failure makes a waiting authorize return empty. If a result was
// already settled, that one stands.
QCoro::Task<> BoundedDesktopOidcCallback::cancel()
{
    auto keepAlive = shared_from_this();
    _finish(std::nullopt);
    co_await _close();
}

// The first caller does the closing; later callers find m_closing set and wait on the same
// completion.
QCoro::Task<> BoundedDesktopOidcCallback::_close()
{
    if (!m_closing) {
        m_closing = Completion<void>();
        if (m_server) {
            // Forcibly: every connection still open is dropped with it.
            m_server->close();
            for (QTcpSocket *socket : m_server->findChildren<QTcpSocket *>())
                socket->abort();
            m_server.reset();
        }
        m_closing->setValue();
    }
    // A local copy, so the wait does not depend on the member.
    auto closing = *m_closing;
    co_await closing.wait();
}

void BoundedDesktopOidcCallback::_onConnection()
{
    if (!m_server)
        return;
    // One signal can stand for several waiting connections, so the queue is emptied each time.
    while (QTcpSocket *raw = m_server->nextPendingConnection()) {
        QPointer<QTcpSocket> socket(raw);
        // Shared between readyRead calls, because a head may arrive in several pieces.
        auto buffer = std::make_shared<QByteArray>();
        auto idle = new QTimer(raw);
        idle->setSingleShot(true);
        // A connection that brings no request in time is dropped.
        connect(idle, &QTimer::timeout, raw, [socket]() {
            if (socket)
                socket->abort();
        });
        idle->start(m_limits.idle);
        connect(raw, &QIODevice::readyRead, this, [this, socket, buffer, idle]() {
            if (!socket)
                return;
            *buffer += socket->readAll();
            // Without the blank line, 32768 bytes still wait for more and 32769 end the reading.
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0 && buffer->size() <= kHeadLimit)
                return;
            // Stopped so that the idle limit cannot abort the socket while its answer is being
            // sent.
            idle->stop();
            // Further bytes must not hand the same connection to _handle a second time.
            disconnect(socket, &QIODevice::readyRead, this, nullptr);
            // An oversized head is handed over cut short; it is refused.
            const QByteArray head = end < 0 ? QByteArray() : buffer->left(end + 2);
            _handle(socket, head);
        });
    }
}

QCoro::Task<> BoundedDesktopOidcCallback::_handle(QPointer<QTcpSocket> socket, QByteArray head)
{
    QPointer<BoundedDesktopOidcCallback> self(this);
    auto keepAlive = shared_from_this();
    if (m_handled || m_stopped) {
        co_await answerAndClose(socket, "HTTP/1.1 409 Conflict\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
                                m_limits.close);
        co_return;
    }
    // Set before the first await, so another request arriving while the page is being sent gets
    // the 409 answer and is not evaluated.
    m_handled = true;
    try {
        const Evaluation evaluation =
            evaluate(head.isEmpty() ? std::nullopt : parseHead(head), m_redirectUsed, m_issuer, m_expectedState);
        qCDebug(lcAccount) << "desktop sign-in callback answered" << evaluation.status;
        // The page goes out before _finish, because closing the server aborts its sockets and
        // would cut the answer off.
        co_await answerAndClose(socket, pageAnswer(evaluation.status, evaluation.paragraph), m_limits.close);
        if (!self)
            co_return;
        _finish(evaluation.outcome, evaluation.failure);
    } catch (...) {
        if (self)
            self->_finish(std::nullopt, kRefused);
    }
}

// Builds the callback with a launcher that asks the platform side, over a message channel, to open
// the page.
std::shared_ptr<BoundedDesktopOidcCallback> createDesktopOidcCallback(std::shared_ptr<ChannelRegistry> channels,
                                                                      std::shared_ptr<Clock> clock,
                                                                      DesktopOidcCallbackLimits limits,
                                                                      DesktopOidcBinder bind)
{
    auto launch = [channels](QUrl url) -> QCoro::Task<bool> {
        QVariantMap arguments;
        arguments.insert(QStringLiteral("url"), url.toString(QUrl::FullyEncoded));
        const QVariant opened = co_await MessageChannel(channels, QString::fromLatin1(Channels::oidcBrowser))
                                    .invoke(QStringLiteral("openAuthorizationPage"), arguments);
        // An empty or null reply converts to false, which authorize reports as a browser that did
        // not open.
        co_return opened.toBool();
    };
    return BoundedDesktopOidcCallback::_(std::move(launch), std::move(clock), limits, std::move(bind));
}
