/*
 * Speaks the Nakama realtime protocol over one WebSocket that starts opening as the connection is
 * constructed. Calls made before it is open wait for that, then send a JSON envelope. Requests
 * with a "cid" wait for the matching reply, while match data is sent without one. Incoming text is
 * routed either to the waiting request or to the match data and presence signals. When the socket
 * goes, unanswered requests fail and the end is reported once, through the event loop.
 */
#include "services/rooms/nakama_realtime_connection.h"

#include "utils/app_error.h"
#include "utils/compact_json.h"
#include "utils/completion.h"
#include "utils/json_util.h"
#include "utils/log.h"

#include <QHash>
#include <QPointer>
#include <QUrlQuery>
#include <QWebSocket>

namespace {

// Read and raised once for every connection made in this process.
int s_nextClientKeyNumber = 1;

const QString kConnectionFailed = QStringLiteral("Realtime connection failed.");
const QString kConnectionClosed = QStringLiteral("Realtime connection closed.");

// Fields missing from the reply become empty, false or 0 instead of failing the call.
NakamaRelayMatch mapMatch(const Json &match)
{
    NakamaRelayMatch mapped;
    mapped.matchId = json_util::optQString(match, "match_id").value_or(QString());
    mapped.authoritative = json_util::optBool(match, "authoritative").value_or(false);
    const auto presences = match.find("presences");
    mapped.presenceCount = presences != match.end() && presences->is_array() ? int(presences->size()) : 0;
    mapped.selfSessionId = json_util::optQString(match.value("self", Json::object()), "session_id").value_or(QString());
    return mapped;
}

// A presence without an id still adds an empty entry, so the result is as long as the list
// received.
QStringList sessionIds(const Json &event, const char *key)
{
    QStringList ids;
    const auto list = event.find(key);
    if (list == event.end() || !list->is_array())
        return ids;
    for (const Json &presence : *list)
        ids.append(json_util::optQString(presence, "session_id").value_or(QString()));
    return ids;
}

// Our own client of the Nakama realtime protocol in its JSON form: one
// request per "cid", answered by an envelope with the same "cid".
class HeroicLabsRealtimeConnection : public NakamaRealtimeConnection {
public:
    HeroicLabsRealtimeConnection(NakamaRealtimeConnectArgs args, QString clientKey)
        : m_clientKey(std::move(clientKey)), m_onDone(std::move(args.onDone)), m_onError(std::move(args.onError))
    {
        // The handlers are connected before `open`, so no event is missed, and all have `this` as
        // receiver, which lets shutDown cut them with one call.
        connect(&m_socket, &QWebSocket::connected, this, [this] { m_open.setValue(); });
        connect(&m_socket, &QWebSocket::textMessageReceived, this,
                [this](const QString &text) { onText(text.toUtf8()); });
        connect(&m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                [this](QAbstractSocket::SocketError) {
            // The text is copied now because the queued call runs later, when the socket may
            // report something else. The callback is tested only when that call runs, as shutDown
            // may have cleared it by then.
            const QString text = m_socket.errorString().isEmpty() ? kConnectionFailed : m_socket.errorString();
            // Its own event, never inside a call of ours.
            QMetaObject::invokeMethod(
                this, [this, text] { if (m_onError) m_onError(text); }, Qt::QueuedConnection);
            // An upgrade answered with anything but 101 fails here, but the
            // server keeps the connection open (a minute for Nakama): the
            // connection has failed now, not when the server lets go.
            if (!m_open.isDone())
                QMetaObject::invokeMethod(this, [this] { failToOpen(); }, Qt::QueuedConnection);
        });
        connect(&m_socket, &QWebSocket::disconnected, this, [this] { onDisconnected(); });

        // From here on the URL carries the token, so it must stay out of the logs; the line below
        // names only the client key.
        QUrl url = nakamaRealtimeSocketUrl(args.endpoint);
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("token"), args.token);
        query.addQueryItem(QStringLiteral("format"), QStringLiteral("json"));
        url.setQuery(query);
        qCDebug(lcRealtimeSocket) << "opening realtime socket" << m_clientKey;
        m_socket.open(url);
    }

    ~HeroicLabsRealtimeConnection() override { shutDown(); }

    // Fails every waiting request and lets the socket go without callbacks.
    void shutDown()
    {
        // Calls already queued test these before use, so clearing them also silences reports that
        // are still on their way.
        m_onDone = nullptr;
        m_onError = nullptr;
        m_socket.disconnect(this);
        failAll(kConnectionClosed);
        m_socket.abort();
        m_closed.setValue();
    }

    QCoro::Task<NakamaRelayMatch> createMatch() override
    {
        const Json reply = co_await request("match_create", Json::object());
        co_return mapMatch(reply.value("match", Json::object()));
    }

    QCoro::Task<NakamaRelayMatch> joinMatch(QString matchId) override
    {
        Json body = Json::object();
        body["match_id"] = json_util::toStd(matchId);
        const Json reply = co_await request("match_join", std::move(body));
        co_return mapMatch(reply.value("match", Json::object()));
    }

    QCoro::Task<> leaveMatch(QString matchId) override
    {
        Json body = Json::object();
        body["match_id"] = json_util::toStd(matchId);
        // The reply's content is not used, but waiting for it lets a server error reach the
        // caller.
        co_await request("match_leave", std::move(body));
    }

    // Finishes once the socket has taken the message. The envelope has no "cid", so success here
    // does not show that the server accepted or relayed it.
    QCoro::Task<> sendMatchData(QByteArray data, QString matchId, qint64 opCode) override
    {
        // The wait can outlast the connection, so members are touched afterwards only if `self` is
        // still set. The completion is copied for the same reason.
        QPointer<HeroicLabsRealtimeConnection> self(this);
        const Completion<void> open = m_open;
        co_await open.wait();
        if (!self)
            throw AppError(kConnectionClosed);
        Json body = Json::object();
        body["match_id"] = json_util::toStd(matchId);
        // The protocol's JSON form writes 64-bit integers as text and bytes as base64: op code 7
        // becomes "7", and three bytes become four characters.
        body["op_code"] = std::to_string(opCode);
        body["data"] = data.toBase64().toStdString();
        Json envelope = Json::object();
        envelope["match_data_send"] = std::move(body);
        if (m_socket.sendTextMessage(QString::fromStdString(compactJson(envelope))) <= 0)
            throw AppError(kConnectionClosed);
    }

    QCoro::Task<> close() override
    {
        Completion<void> closed = m_closed;
        // An unconnected socket will not emit `disconnected` again, so waiting for that signal
        // would never end. The completion is settled here instead.
        if (m_socket.state() == QAbstractSocket::UnconnectedState) {
            closed.setValue();
            co_return;
        }
        // Only starts the closing handshake; onDisconnected ends the wait below.
        m_socket.close();
        co_await closed.wait();
    }

private:
    QCoro::Task<Json> request(const char *kind, Json body)
    {
        QPointer<HeroicLabsRealtimeConnection> self(this);
        const Completion<void> open = m_open;
        co_await open.wait();
        if (!self)
            throw AppError(kConnectionClosed);
        // Taken after the wait, so numbers follow the order of sending: "1", "2" and so on.
        // Several requests may be open at once and answered in any order.
        const QString cid = QString::number(m_nextCid++);
        Json envelope;
        envelope["cid"] = cid.toStdString();
        envelope[kind] = std::move(body);
        Completion<Json> answer;
        // Registered before sending, so a reply always finds its entry. The map and this frame
        // share one completion; a failed send must take the entry out again.
        m_pending.insert(cid, answer);
        if (m_socket.sendTextMessage(QString::fromStdString(compactJson(envelope))) <= 0) {
            m_pending.remove(cid);
            throw AppError(kConnectionClosed);
        }
        // No time limit applies here: the wait ends with the reply or with the connection. No
        // member is used after it, so `self` needs no second test.
        co_return co_await answer.wait();
    }

    void onText(const QByteArray &text)
    {
        const auto envelope = json_util::tryParse(text);
        if (!envelope || !envelope->is_object()) {
            qCDebug(lcRealtimeSocket) << "unreadable realtime envelope ignored";
            return;
        }
        if (const auto cid = json_util::optQString(*envelope, "cid")) {
            const auto pending = m_pending.constFind(*cid);
            // A reply that nobody waits for is dropped and is not tried as match data or presence.
            if (pending == m_pending.constEnd())
                return;
            Completion<Json> answer = *pending;
            // Removed before it is settled, so a caller that resumes and sends again finds the map
            // consistent.
            m_pending.erase(pending);
            const auto error = envelope->find("error");
            if (error != envelope->end()) {
                const int code = int(json_util::optInteger(*error, "code").value_or(0));
                const QString message = json_util::optQString(*error, "message").value_or(QString());
                answer.setError(std::make_exception_ptr(NakamaRealtimeError(code, message)));
            } else {
                // The whole envelope is handed over, which is why callers pick out "match"
                // themselves.
                answer.setValue(*envelope);
            }
            return;
        }
        if (const auto data = envelope->find("match_data"); data != envelope->end() && data->is_object()) {
            NakamaRelayData mapped;
            mapped.matchId = json_util::optQString(*data, "match_id").value_or(QString());
            mapped.senderSessionId =
                json_util::optQString(data->value("presence", Json::object()), "session_id").value_or(QString());
            // Accepts both forms, "12" and 12. Text that is not a number gives 0, and a missing op
            // code leaves the field's default.
            const auto opCode = data->find("op_code");
            if (opCode != data->end() && opCode->is_string())
                mapped.opCode = QString::fromStdString(opCode->get<std::string>()).toLongLong();
            else if (opCode != data->end() && json_util::isInteger(*opCode))
                mapped.opCode = opCode->get<qint64>();
            // One invalid character rejects the whole message instead of being skipped. Missing
            // data is not an error: it decodes to no bytes and is still delivered.
            const auto bytes = QByteArray::fromBase64Encoding(
                QByteArray::fromStdString(data->value("data", std::string())), QByteArray::AbortOnBase64DecodingErrors);
            if (!bytes) {
                qCDebug(lcRealtimeSocket) << "match data with unreadable bytes ignored";
                return;
            }
            mapped.data = *bytes;
            emit matchData(mapped);
            return;
        }
        if (const auto presence = envelope->find("match_presence_event");
            presence != envelope->end() && presence->is_object()) {
            NakamaRelayPresenceChange change;
            change.matchId = json_util::optQString(*presence, "match_id").value_or(QString());
            change.joins = sessionIds(*presence, "joins");
            change.leaves = sessionIds(*presence, "leaves");
            emit matchPresence(change);
        }
    }

    // Arrives as a queued call, so the socket may have opened or ended in the meantime; then there
    // is nothing to do.
    void failToOpen()
    {
        if (m_open.isDone())
            return;
        m_socket.abort();
        // Called directly because abort need not emit `disconnected` for a socket that never
        // opened. If it does, `m_doneReported` keeps the report single.
        onDisconnected();
    }

    void onDisconnected()
    {
        // Releases callers still waiting for the socket to open; those already sent are failed by
        // the next line.
        m_open.setError(std::make_exception_ptr(AppError(kConnectionFailed)));
        failAll(kConnectionClosed);
        m_closed.setValue();
        if (m_doneReported)
            return;
        m_doneReported = true;
        QMetaObject::invokeMethod(
            this, [this] { if (m_onDone) m_onDone(); }, Qt::QueuedConnection);
    }

    void failAll(const QString &text)
    {
        // The map is emptied first, so a caller that reacts by adding a request cannot disturb the
        // loop.
        const auto pending = std::exchange(m_pending, {});
        for (Completion<Json> answer : pending)
            answer.setError(std::make_exception_ptr(AppError(text)));
    }

    QWebSocket m_socket;
    // Used for the log line only; it is not sent to the server.
    QString m_clientKey;
    std::function<void()> m_onDone;
    std::function<void(QString)> m_onError;
    Completion<void> m_open;
    Completion<void> m_closed;
    // Unanswered requests by "cid". An entry leaves the map before its completion is settled.
    QHash<QString, Completion<Json>> m_pending;
    quint64 m_nextCid = 1;
    bool m_doneReported = false;
};

} // namespace

// Keeps only the host and an explicit port; the endpoint's path and query are dropped. Without a
// port, https gives wss on 443, and any other scheme gives ws on 7350.
QUrl nakamaRealtimeSocketUrl(const QUrl &endpoint)
{
    const bool tls = endpoint.scheme() == QLatin1String("https");
    QUrl url;
    url.setScheme(tls ? QStringLiteral("wss") : QStringLiteral("ws"));
    url.setHost(endpoint.host());
    url.setPort(endpoint.port(tls ? 443 : 7350));
    url.setPath(QStringLiteral("/ws"));
    return url;
}

void suppressNakamaRealtimeSensitiveLogging()
{
    // The accessor returns a const reference to the process-wide category, so this turns off its
    // messages for every connection, including the debug lines above.
    auto &category = const_cast<QLoggingCategory &>(lcRealtimeSocket());
    for (QtMsgType type : {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg})
        category.setEnabled(type, false);
}

// Shows the number the next connection will take without using it up: 1 before the first
// connection, 2 after it.
int nakamaRealtimeNextClientKeyNumber()
{
    return s_nextClientKeyNumber;
}

std::shared_ptr<NakamaRealtimeConnection> connectHeroicLabsRealtime(NakamaRealtimeConnectArgs args)
{
    // Must come before the constructor, which already writes to this category.
    suppressNakamaRealtimeSensitiveLogging();
    const QString clientKey = QStringLiteral("tamsel_room_%1").arg(s_nextClientKeyNumber++);
    // Let go of on the event loop: the last owner may drop it from inside one
    // of the socket's own signals.
    return std::shared_ptr<NakamaRealtimeConnection>(new HeroicLabsRealtimeConnection(std::move(args), clientKey),
                                                     [](NakamaRealtimeConnection *connection) {
                                                         // Done at once, not on deletion, so that no callback
                                                         // fires between the last release and the event
                                                         // loop's turn.
                                                         static_cast<HeroicLabsRealtimeConnection *>(connection)->shutDown();
                                                         connection->deleteLater();
                                                     });
}
