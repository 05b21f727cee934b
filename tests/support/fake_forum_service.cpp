/*
 * Plays scripted HTTP answers over TLS, one answer per connection. A request takes its answer from
 * the path's queue, else its handler, else a 404; the head is written, then chunks follow until
 * one is held or delayed, or the end closes the socket. A timer or release() resumes a paused
 * connection at the same chunk, and the waiting flag stops the writing loop meanwhile. The holding
 * count covers held heads and held chunks, not delays.
 */
#include "support/fake_forum_service.h"

#include "utils/compact_json.h"

#include <QTimer>


FakeForumService::Answer &FakeForumService::Answer::body(const QByteArray &bytes)
{
    // Replaces all chunks set before. The length is stored apart from them, so a test can change
    // either one afterwards to make the two disagree.
    chunks = {Chunk{bytes}};
    contentLength = QByteArray::number(bytes.size());
    return *this;
}

FakeForumService::Answer &FakeForumService::Answer::header(const QByteArray &name, const QByteArray &value)
{
    headers.append({name, value});
    return *this;
}

FakeForumService::Answer &FakeForumService::Answer::withoutHeader(const QByteArray &name)
{
    // Removes each header of that name, whatever its case. A length set by body() is not in this
    // list; clearing contentLength drops it.
    headers.removeIf([&name](const auto &pair) { return pair.first.compare(name, Qt::CaseInsensitive) == 0; });
    return *this;
}

FakeForumService::Answer FakeForumService::Answer::json(int status, const QByteArray &body)
{
    Answer answer;
    answer.status = status;
    answer.header("Content-Type", "application/json; charset=utf-8").header("Cache-Control", "private, no-store");
    answer.body(body);
    return answer;
}

FakeForumService::Answer FakeForumService::Answer::envelope(const QString &operation, const OrderedJson &result)
{
    OrderedJson object = OrderedJson::object();
    object["contract_version"] = 1;
    object["app_id"] = "tamsel";
    object["operation"] = operation.toStdString();
    object["result"] = result;
    return json(200, QByteArray::fromStdString(compactJson(object)));
}

FakeForumService::Answer FakeForumService::Answer::nativeEnvelope(const QString &operation, const OrderedJson &result,
                                                                  const QString &accountId)
{
    return envelope(operation, result).header("X-Tovel-Account-Id", accountId.toUtf8());
}

FakeForumService::Answer FakeForumService::Answer::error(int status, const QString &code)
{
    OrderedJson object = OrderedJson::object();
    object["error"] = code.toStdString();
    return json(status, QByteArray::fromStdString(compactJson(object)));
}

FakeForumService::FakeForumService(QObject *parent) : HttpsFakeServer("fake forum service", parent) { }

FakeForumService::~FakeForumService()
{
    // Records stay until here even after their socket closes, because a pending delay timer still
    // holds the pointer.
    qDeleteAll(m_connections);
}

QUrl FakeForumService::publicEndpoint() const
{
    return QUrl(origin() + QLatin1String(kPublicPath));
}

QUrl FakeForumService::nativeEndpoint() const
{
    return QUrl(origin() + QLatin1String(kNativePath));
}

void FakeForumService::onRequest(QSslSocket *socket, const RecordedRequest &request)
{
    auto *connection = new Connection;
    connection->socket = socket;
    m_connections.append(connection);
    connection->answer = answerFor(request);
    // Not marked as waiting, so release() passes it by. If the client gives up and closes, that
    // counts in closedByClient().
    if (connection->answer->stallHead)
        return;
    if (connection->answer->holdHead) {
        connection->headHeld = true;
        connection->waiting = true;
        ++m_holding;
        return;
    }
    writeHead(connection);
    advance(connection);
}

void FakeForumService::onClosed(QSslSocket *socket)
{
    for (Connection *connection : std::as_const(m_connections)) {
        if (connection->socket != socket)
            continue;
        if (!connection->done)
            ++m_closedByClient;
        // Only a hold was counted in m_holding. A connection waiting on a delay has a chunk that
        // is not held, so it must not lower the count.
        if (connection->waiting
            && (connection->headHeld
                || (connection->next < connection->answer->chunks.size()
                    && connection->answer->chunks[connection->next].held)))
            --m_holding;
        connection->waiting = false;
        // A delay timer that fires later finds done set and writes nothing.
        connection->done = true;
    }
}

FakeForumService::Answer FakeForumService::answerFor(const RecordedRequest &request)
{
    const QString path = request.path();
    auto queued = m_queued.find(path);
    if (queued != m_queued.end() && !queued->empty()) {
        Answer answer = std::move(queued->front());
        queued->pop_front();
        return answer;
    }
    if (const auto handler = m_handlers.find(path); handler != m_handlers.end())
        return (*handler)(request);
    return Answer::json(404, R"({"error":"not_found"})");
}

void FakeForumService::writeHead(Connection *connection)
{
    const Answer &answer = *connection->answer;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + httpReasonPhrase(answer.status) + "\r\n";
    for (const auto &[name, value] : answer.headers)
        out += name + ": " + value + "\r\n";
    if (answer.contentLength)
        out += "Content-Length: " + *answer.contentLength + "\r\n";
    out += "Connection: close\r\n\r\n";
    connection->socket->write(out);
}

void FakeForumService::advance(Connection *connection)
{
    while (connection->socket && !connection->done && !connection->waiting) {
        const Answer &answer = *connection->answer;
        if (connection->next >= answer.chunks.size()) {
            finish(connection);
            return;
        }
        Chunk &chunk = connection->answer->chunks[connection->next];
        // The hold is tested before the delay: a chunk with held set and delayMs 50 waits for
        // release() and then another 50 ms.
        if (chunk.held) {
            connection->waiting = true;
            ++m_holding;
            return;
        }
        if (chunk.delayMs > 0) {
            const int delay = chunk.delayMs;
            // Cleared so that the next visit writes the chunk; otherwise it would be delayed again
            // without end.
            chunk.delayMs = 0;
            connection->waiting = true;
            QTimer::singleShot(delay, this, [this, connection]() {
                connection->waiting = false;
                advance(connection);
            });
            return;
        }
        connection->socket->write(chunk.bytes);
        connection->socket->flush();
        ++connection->next;
        ++m_chunksWritten;
    }
}

void FakeForumService::finish(Connection *connection)
{
    // done stays false here, so a client closing this connection counts as an early close even
    // with all chunks sent.
    if (connection->answer->stallEnd)
        return;
    // Set before the disconnect, so that onClosed does not take the server's own close for the
    // client's.
    connection->done = true;
    connection->socket->disconnectFromHost();
}

void FakeForumService::release()
{
    for (Connection *connection : m_connections) {
        if (!connection->waiting || !connection->socket)
            continue;
        if (connection->headHeld) {
            connection->headHeld = false;
            // Must be cleared before advance(), whose loop does not run while it is set. A held
            // first chunk then stops the answer again and needs another release().
            connection->waiting = false;
            --m_holding;
            writeHead(connection);
            advance(connection);
            continue;
        }
        if (!connection->answer || connection->next >= connection->answer->chunks.size())
            continue;
        Chunk &chunk = connection->answer->chunks[connection->next];
        if (!chunk.held)
            continue;
        chunk.held = false;
        connection->waiting = false;
        --m_holding;
        advance(connection);
    }
}
