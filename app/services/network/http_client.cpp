#include "services/network/http_client.h"

#include "utils/clock.h"
#include "utils/secure_bytes.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <algorithm>
#include <coroutine>
#include <cstring>

namespace {

struct ExchangeState {
    QByteArray body;
    qint64 sunk = 0;
    bool headChecked = false;
    bool rejected = false;
    bool tooLarge = false;
    bool timedOut = false;
    bool aborted = false;
};

HttpResponse headOf(QNetworkReply *reply)
{
    HttpResponse head;
    head.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    for (const auto &pair : reply->rawHeaderPairs())
        head.headers.append(std::make_pair(pair.first, pair.second));
    return head;
}

// A request body the network stack can read once only. Qt resends a request
// by itself when a kept-alive connection closes before any answer, after
// rewinding its body; this body refuses to rewind, so the resend fails with
// ContentReSendError instead of reaching the server a second time.
class OneShotBody : public QIODevice {
public:
    explicit OneShotBody(QByteArray body) : m_body(std::move(body)) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_body.size(); }
    bool reset() override { return false; }
    bool seek(qint64 pos) override { return pos == this->pos() && QIODevice::seek(pos); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = std::min(maxSize, m_body.size() - pos());
        if (count <= 0)
            return pos() >= m_body.size() ? -1 : 0;
        std::memcpy(data, m_body.constData() + pos(), size_t(count));
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray m_body;
};

// Resumes the exchange when its reply finishes, once. A reply can say so
// twice: Qt 6.4 starts a request that has a body from the event loop, and
// one aborted before that start is started all the same and finishes again,
// long after its exchange is over.
class FinishedOnce {
public:
    explicit FinishedOnce(QNetworkReply *reply) : m_reply(reply) {}

    bool await_ready() const noexcept { return !m_reply || m_reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> exchange)
    {
        m_connection = QObject::connect(m_reply, &QNetworkReply::finished, m_reply, [this, exchange] {
            QObject::disconnect(m_connection);
            // The exchange may end here and take this awaiter with it.
            exchange.resume();
        });
    }
    void await_resume() const noexcept {}

private:
    QPointer<QNetworkReply> m_reply;
    QMetaObject::Connection m_connection;
};

// Aborts the exchange once its deadline passes. Run detached, one per
// exchange: `exchange` lives exactly as long as the exchange, and when it goes
// first the wait ends with it and frees its frame.
QCoro::Task<> abortAtDeadline(std::shared_ptr<Clock> clock, std::chrono::milliseconds timeout,
                              QPointer<QObject> exchange, std::shared_ptr<ExchangeState> state,
                              QPointer<QNetworkReply> reply)
{
    co_await clock->delay(timeout, exchange.data());
    if (!exchange)
        co_return;
    state->timedOut = true;
    if (reply)
        reply->abort();
}

bool isIdempotent(const QByteArray &method)
{
    for (const char *safe : {"GET", "HEAD", "OPTIONS", "PUT", "DELETE"}) {
        if (method == safe)
            return true;
    }
    return false;
}

bool isLoopback(const QUrl &url)
{
    const QString host = url.host();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

HttpError::HttpError(Kind kind, const QString &detail) : AppError(detail), m_kind(kind) {}

HttpClient::HttpClient(QObject *parent) : HttpClient(Clock::system(), parent) {}

HttpClient::HttpClient(std::shared_ptr<Clock> clock, QObject *parent)
    : QObject(parent),
      m_clock(clock ? std::move(clock) : Clock::system()),
      m_manager(new QNetworkAccessManager),
      m_loopback(new QNetworkAccessManager)
{
    for (QNetworkAccessManager *manager : {m_manager, m_loopback}) {
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        manager->setStrictTransportSecurityEnabled(false);
        manager->setCookieJar(nullptr);
    }
    // Loopback requests bypass any proxy through a manager of their own, so
    // the shared manager keeps the proxy for everyone else.
    m_loopback->setProxy(QNetworkProxy::NoProxy);
}

HttpClient::~HttpClient()
{
    for (QNetworkAccessManager *manager : {m_manager, m_loopback}) {
        if (manager->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly).isEmpty()) {
            delete manager;
            continue;
        }
        // Not now: an exchange ends from inside its reply's own signals (an
        // abort emits finished before it returns), and whoever owns this
        // client may end with it right there, while Qt is still inside the
        // reply. From the event loop, an exchange still under way ends as
        // torn down, so that the work awaiting it ends too.
        QMetaObject::invokeMethod(
            manager,
            [manager]() {
                const auto replies = manager->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
                for (const QPointer<QNetworkReply> reply : replies) {
                    if (reply && !reply->isFinished())
                        reply->abort();
                }
                manager->deleteLater();
            },
            Qt::QueuedConnection);
    }
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request, std::function<bool(const HttpResponse &)> acceptHead,
                                           std::shared_ptr<HttpAbort> abort)
{
    QNetworkRequest req(request.url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (!request.allowCompression)
        req.setRawHeader("Accept-Encoding", "identity"); // also stops Qt from inflating
    for (const auto &[name, value] : request.headers)
        req.setRawHeader(name, value);
    QNetworkAccessManager &manager = isLoopback(request.url) ? *m_loopback : *m_manager;

    if (abort && abort->isAborted())
        throw HttpError(HttpError::Kind::Aborted, QStringLiteral("The request was aborted."));

    QPointer<QNetworkReply> reply;
    if (request.idempotent.value_or(isIdempotent(request.method))) {
        reply = manager.sendCustomRequest(req, request.method, request.body);
    } else {
        req.setHeader(QNetworkRequest::ContentLengthHeader, request.body.size());
        auto *body = new OneShotBody(request.body);
        reply = manager.sendCustomRequest(req, request.method, body);
        body->setParent(reply);
    }
    reply->setReadBufferSize(64 * 1024); // back-pressure instead of buffering a huge body
    auto state = std::make_shared<ExchangeState>();
    const qint64 maxBytes = request.maxResponseBytes;

    auto checkHead = [state, acceptHead, reply]() {
        if (state->headChecked || !reply)
            return;
        if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            return;
        state->headChecked = true;
        if (acceptHead && !acceptHead(headOf(reply))) {
            state->rejected = true;
            reply->abort();
        }
    };
    auto acceptChunk = request.acceptChunk;
    auto sink = request.bodySink;
    auto drain = [state, reply, maxBytes, checkHead, acceptChunk, sink]() {
        if (!reply)
            return;
        checkHead();
        if (state->rejected || state->tooLarge)
            return;
        if (sink) {
            char chunk[16 * 1024];
            while (reply->bytesAvailable() > 0) {
                const qint64 got = reply->read(chunk, qint64(sizeof chunk));
                if (got <= 0)
                    break;
                state->sunk += got;
                const bool taken = state->sunk <= maxBytes && sink(QByteArrayView(chunk, got));
                secureWipe(chunk, std::size_t(got));
                if (!taken) {
                    state->tooLarge = true;
                    reply->abort();
                    return;
                }
            }
            return;
        }
        const qint64 available = reply->bytesAvailable();
        if (available <= 0)
            return;
        if (acceptChunk) {
            // Read first so the caller judges the chunk; it is kept only when accepted.
            const QByteArray chunk = reply->read(available);
            if (!acceptChunk(chunk, state->body.size())) {
                state->rejected = true;
                reply->abort();
                return;
            }
            if (state->body.size() + chunk.size() > maxBytes) {
                state->tooLarge = true;
                reply->abort();
                return;
            }
            state->body += chunk;
            return;
        }
        if (state->body.size() + available > maxBytes) {
            state->tooLarge = true;
            reply->abort();
            return;
        }
        state->body += reply->read(available);
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, checkHead);
    QObject::connect(reply, &QIODevice::readyRead, reply, drain);

    auto underWay = std::make_unique<QObject>();
    abortAtDeadline(m_clock, request.timeout, underWay.get(), state, reply);
    QMetaObject::Connection abortConnection;
    if (abort) {
        abortConnection = QObject::connect(abort.get(), &HttpAbort::aborted, reply, [state, reply]() {
            state->aborted = true;
            if (reply)
                reply->abort();
        });
    }

    co_await FinishedOnce(reply.data());
    underWay.reset(); // ends the deadline's wait
    if (abort)
        QObject::disconnect(abortConnection);
    if (!reply)
        throw HttpError(HttpError::Kind::Aborted, QStringLiteral("The request was torn down."));
    drain();
    reply->deleteLater();

    if (state->timedOut)
        throw HttpError(HttpError::Kind::Timeout, QStringLiteral("The server did not answer in time."));
    if (state->aborted)
        throw HttpError(HttpError::Kind::Aborted, QStringLiteral("The request was aborted."));
    if (state->tooLarge)
        throw HttpError(HttpError::Kind::TooLarge, QStringLiteral("The answer was larger than allowed."));
    if (state->rejected)
        throw HttpError(HttpError::Kind::Rejected, QStringLiteral("The answer was refused."));
    // Cancelled and none of ours: the client went away with the exchange under way.
    if (reply->error() == QNetworkReply::OperationCanceledError)
        throw HttpError(HttpError::Kind::Aborted, QStringLiteral("The request was torn down."));

    // The connection closed before any answer and the stack could not send
    // the request again: whether the server acted on it is unknown.
    if (reply->error() == QNetworkReply::ContentReSendError)
        throw HttpError(HttpError::Kind::Connection,
                        QStringLiteral("The connection closed before the server answered."));

    HttpResponse response = headOf(reply);
    // An answer whose connection failed after the head (a body cut short of its
    // declared length) is no answer, even with a status.
    const auto error = reply->error();
    const bool transportFailed = (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
                                 || error == QNetworkReply::ProtocolFailure;
    if (response.status == 0 || transportFailed) {
        const bool tls = error == QNetworkReply::SslHandshakeFailedError;
        throw HttpError(tls ? HttpError::Kind::Tls : HttpError::Kind::Connection, reply->errorString());
    }
    response.body = std::move(state->body);
    co_return response;
}
