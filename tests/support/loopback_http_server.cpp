/*
 * Plays scripted HTTP over loopback and holds the request parser and reply writer that go with it.
 * Bytes from a socket collect in m_buffers until RecordedRequest::whole can cut one request off
 * the front; it is recorded and given to the handler, whose Reply decides whether the answer goes
 * out at once, after a delay, on releaseHeld() or not at all. A websocket handshake is offered to
 * the upgrade handler before its bytes are read. With keep-alive, bytes left in the buffer start
 * the next round after an answer.
 */
#include "support/loopback_http_server.h"

#include <QTimer>

#include <utility>

QByteArray httpReasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 412: return "Precondition Failed";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    // Other codes still get some text, so the status line is complete.
    default: return "Status";
    }
}

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    // The first match wins, and an absent header looks the same as one with an empty value.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString RecordedRequest::path() const
{
    const int q = target.indexOf('?');
    // Cut before decoding, so an encoded question mark stays in the path: "/a%3Fb?x=1" gives
    // "/a?b".
    return QUrl::fromPercentEncoding(q < 0 ? target : target.left(q));
}

QUrlQuery RecordedRequest::query() const
{
    const int q = target.indexOf('?');
    return QUrlQuery(q < 0 ? QString() : QString::fromUtf8(target.mid(q + 1)));
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler, QObject *parent)
    : QObject(parent), m_handler(std::move(handler))
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onNewConnection);
    m_server.listen(QHostAddress::LocalHost, 0);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // Finished connections are not taken off m_sockets, hence the null check. Aborting here, while
    // the members still exist, lets the disconnected handlers reach m_buffers.
    for (const auto &socket : m_sockets) {
        if (socket)
            socket->abort();
    }
}

QUrl LoopbackHttpServer::url(const QString &pathAndQuery) const
{
    // The path goes in last, so a "%20" in it is not taken for a placeholder by a further arg().
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(pathAndQuery));
}

LoopbackHttpServer::Reply LoopbackHttpServer::json(int status, const QByteArray &body)
{
    Reply reply;
    reply.status = status;
    reply.headers.append(std::make_pair(QByteArray("Content-Type"), QByteArray("application/json")));
    reply.body = body;
    return reply;
}

LoopbackHttpServer::Reply LoopbackHttpServer::stalled()
{
    Reply reply;
    reply.stall = true;
    return reply;
}

LoopbackHttpServer::Reply LoopbackHttpServer::text(int status, const QByteArray &body, const QByteArray &contentType)
{
    Reply reply;
    reply.status = status;
    reply.headers.append(std::make_pair(QByteArray("Content-Type"), contentType));
    reply.body = body;
    return reply;
}

void LoopbackHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        m_sockets.append(socket);
        // Counts connections, not requests; with keep-alive one connection can carry several.
        ++m_connectionCount;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket]() {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

RecordedRequest RecordedRequest::fromHead(const QByteArray &head, qsizetype *contentLength)
{
    const QList<QByteArray> lines = head.split('\n');
    RecordedRequest request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    *contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append(std::make_pair(name, value));
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            *contentLength = value.toLongLong();
    }
    return request;
}

// Gives nullopt while the head or body is incomplete, so callers try again once more bytes are in.
// The 4 is the length of the separator after the head: a head of 50 bytes with Content-Length 10
// needs 64 bytes, and what lies beyond is left out of `bytes`. Content-Length alone measures the
// body, so without that header it is empty.
std::optional<RecordedRequest> RecordedRequest::whole(const QByteArray &buffer, QByteArray *bytes)
{
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return std::nullopt;
    qsizetype contentLength = 0;
    RecordedRequest request = fromHead(buffer.left(headerEnd), &contentLength);
    if (buffer.size() < headerEnd + 4 + contentLength)
        return std::nullopt;
    request.body = buffer.mid(headerEnd + 4, contentLength);
    if (bytes)
        *bytes = buffer.left(headerEnd + 4 + contentLength);
    return request;
}

bool LoopbackHttpServer::offerUpgrade(QTcpSocket *socket)
{
    // Once bytes have moved to the buffer, the socket no longer holds the full handshake and
    // cannot be handed over.
    if (!m_upgradeHandler || !m_buffers.value(socket).isEmpty())
        return false;
    // Peeked, not read: whoever takes the socket reads the handshake itself.
    const QByteArray peeked = socket->peek(socket->bytesAvailable());
    const int headerEnd = peeked.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return false;
    qsizetype contentLength = 0;
    const RecordedRequest request = RecordedRequest::fromHead(peeked.left(headerEnd), &contentLength);
    if (request.header("Upgrade").compare("websocket", Qt::CaseInsensitive) != 0)
        return false;
    m_requests.append(request);
    // Disconnected before the handler runs, so that its reads do not also reach onReadyRead. This
    // drops the deleteLater() link too, so whoever takes the socket looks after its lifetime.
    socket->disconnect(this);
    m_buffers.remove(socket);
    if (m_upgradeHandler(request, socket))
        return true;
    // Refused: the connections are restored and the record is withdrawn, as onReadyRead goes on to
    // read and record this request itself. A handler that returns false must therefore leave the
    // bytes unread.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { onReadyRead(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket]() {
        m_buffers.remove(socket);
        socket->deleteLater();
    });
    m_requests.removeLast();
    return false;
}

void LoopbackHttpServer::onReadyRead(QTcpSocket *socket)
{
    if (offerUpgrade(socket))
        return;
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    QByteArray taken;
    const std::optional<RecordedRequest> whole = RecordedRequest::whole(buffer, &taken);
    if (!whole)
        return;
    const RecordedRequest request = *whole;
    // Only this request is removed, and before the handler runs; bytes of a following one stay for
    // the next round.
    buffer.remove(0, taken.size());
    m_requests.append(request);
    const Reply reply = m_handler ? m_handler(request) : json(404, R"({"error":"not found"})");
    if (reply.stall)
        return;
    // The client may leave before releaseHeld(), so the socket is kept as a guarded pointer. A
    // held reply ignores delayMs.
    if (reply.hold) {
        m_held.append({QPointer<QTcpSocket>(socket), reply});
        return;
    }
    if (reply.delayMs > 0) {
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(reply.delayMs, this, [this, guard, reply]() {
            if (guard)
                answer(guard, reply);
        });
        return;
    }
    answer(socket, reply);
}

void LoopbackHttpServer::releaseHeld()
{
    // The member list is emptied first, so replies held from now on go into a new list and not the
    // one being walked.
    const auto held = std::exchange(m_held, {});
    for (const auto &[socket, reply] : held) {
        if (socket)
            answer(socket, reply);
    }
}

void LoopbackHttpServer::answer(QTcpSocket *socket, const Reply &reply)
{
    if (reply.dropConnection) {
        socket->abort();
        return;
    }
    // Closes in order without sending anything, not even a status line; the request body has been
    // read by then.
    if (reply.closeAfterBody) {
        socket->disconnectFromHost();
        return;
    }
    const bool keepAlive = m_keepAlive && !reply.closeAfterAnswer;
    socket->write(bytesOf(reply, keepAlive));
    if (!keepAlive) {
        socket->disconnectFromHost();
        return;
    }
    // A request that came in behind this one is answered next.
    if (!m_buffers.value(socket).isEmpty()) {
        // Queued, so a run of buffered requests takes one event-loop turn each and does not nest
        // calls. The guard covers a socket deleted in between.
        QPointer<QTcpSocket> guard(socket);
        QMetaObject::invokeMethod(this, [this, guard]() { if (guard) onReadyRead(guard); }, Qt::QueuedConnection);
    }
}

QByteArray LoopbackHttpServer::bytesOf(const Reply &reply, bool keepAlive)
{
    // Raw bytes replace the whole answer: status, headers and body are ignored.
    if (!reply.raw.isEmpty())
        return reply.raw;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + httpReasonPhrase(reply.status) + "\r\n";
    for (const auto &[name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    // Added from the real body size, so a reply need not set it; the default 404 body gives 21.
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += keepAlive ? "\r\n" : "Connection: close\r\n\r\n";
    out += reply.body;
    return out;
}
