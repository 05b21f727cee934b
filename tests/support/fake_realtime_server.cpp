/*
 * Runs relayed matches over WebSockets on the fake game server's own HTTP port, by taking over its
 * upgrade requests. `upgrade` checks the token and hands the connection to `m_sockets`,
 * `onConnection` turns it into a client with a session id, `onText` carries out its messages and
 * `onClosed` takes it out again. Membership is kept twice, as sockets per match in `m_matches` and
 * as match ids per client, and both must change together. Answers to requests go through `reply`,
 * where a test can delay or drop them; events go straight to `sendTo`.
 */
#include "support/fake_realtime_server.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>
#include <QWebSocket>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

Json presenceJson(const FakeRealtimeServer::Member &member)
{
    return Json{{"user_id", member.userId.toStdString()},
                {"session_id", member.sessionId.toStdString()},
                {"username", member.username.toStdString()}};
}

QByteArray dump(const Json &json)
{
    return QByteArray::fromStdString(json.dump());
}

// As Nakama: a plain-text answer before the upgrade, on a connection kept open.
void refuse(QTcpSocket *socket, int status, const QByteArray &reason, const QByteArray &body)
{
    // Throws away what is left of the request, so that it is not read as the start of the next one
    // on this open connection. The content length tells the client where the answer ends, as no
    // close does.
    socket->readAll();
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                  "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) +
                  "\r\n\r\n" + body);
}

} // namespace

FakeRealtimeServer::FakeRealtimeServer(FakeGameServer &server, QObject *parent)
    : QObject(parent), m_server(server),
      m_sockets(QStringLiteral("fake-nakama"), QWebSocketServer::NonSecureMode)
{
    connect(&m_sockets, &QWebSocketServer::newConnection, this, &FakeRealtimeServer::onConnection);
    // The WebSocket server does not listen on a port here; its connections come from this handler.
    // It captures `this`, which is why the destructor clears it.
    m_server.http().setUpgradeHandler(
        [this](const RecordedRequest &request, QTcpSocket *socket) { return upgrade(request, socket); });
}

FakeRealtimeServer::~FakeRealtimeServer()
{
    m_server.http().setUpgradeHandler({});
    const auto clients = m_clients.keys();
    // Now, not later: their connections are our children and go with us.
    for (QWebSocket *socket : clients) {
        // Disconnected first, because `abort` can emit `disconnected`, and `onClosed` would then
        // change the tables and schedule a second deletion of the socket.
        socket->disconnect(this);
        socket->abort();
        delete socket;
    }
}

bool FakeRealtimeServer::upgrade(const RecordedRequest &request, QTcpSocket *socket)
{
    // False leaves the request to the HTTP server; true means it was dealt with here, refusals
    // included.
    if (request.path() != QLatin1String("/ws"))
        return false;
    const QUrlQuery query = request.query();
    // A missing format is accepted; only one that is given and is not "json" is refused. This
    // refusal does not use up one of `m_upgradesToRefuse`.
    if (query.hasQueryItem(QStringLiteral("format")) && query.queryItemValue(QStringLiteral("format")) != QLatin1String("json")) {
        refuse(socket, 400, "Bad Request", "Invalid format parameter");
        ++m_refusedUpgrades;
        return true;
    }
    QString token = query.queryItemValue(QStringLiteral("token"));
    if (token.isEmpty() && request.header("Authorization").startsWith("Bearer "))
        token = QString::fromLatin1(request.header("Authorization").mid(7));
    if (m_upgradesToRefuse > 0 || !m_server.ownerOfSocketToken(token)) {
        // With the counter at 2, the next two upgrades that get this far fail even with a good
        // token. A bad token uses up a count as well, and the lower bound keeps the counter at 0
        // when none is left.
        m_upgradesToRefuse = std::max(0, m_upgradesToRefuse - 1);
        refuse(socket, 401, "Unauthorized", "Missing or invalid token");
        ++m_refusedUpgrades;
        return true;
    }
    // Ours until we close: a handshake still under way when the test ends goes with us.
    socket->setParent(this);
    // The WebSocket server reads the handshake itself, so the request must still be unread in the
    // socket at this point.
    m_sockets.handleConnection(socket);
    return true;
}

void FakeRealtimeServer::onConnection()
{
    while (QWebSocket *socket = m_sockets.nextPendingConnection()) {
        const QUrlQuery query(socket->requestUrl());
        QString token = query.queryItemValue(QStringLiteral("token"));
        if (token.isEmpty())
            token = QString::fromLatin1(socket->request().rawHeader("Authorization").mid(7));
        // Looked up again because the new WebSocket does not carry the owner found in `upgrade`. A
        // token that has stopped being valid in between ends the connection here.
        const auto owner = m_server.ownerOfSocketToken(token);
        if (!owner) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        Client client;
        client.socket = socket;
        // The session id is new for each connection, so two connections of one user are two
        // separate members.
        client.member = Member{owner->userId, owner->username, QUuid::createUuid().toString(QUuid::WithoutBraces)};
        m_clients.insert(socket, client);
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString &text) { onText(socket, text); });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] { onClosed(socket); });
    }
}

QList<FakeRealtimeServer::Member> FakeRealtimeServer::connectionsOf(const QString &userId) const
{
    QList<Member> found;
    for (const Client &client : m_clients) {
        if (client.member.userId == userId)
            found.append(client.member);
    }
    return found;
}

QList<FakeRealtimeServer::Member> FakeRealtimeServer::membersOf(const QString &matchId) const
{
    QList<Member> members;
    // `value` gives an empty list for an unknown match and, unlike `[]`, does not create it.
    for (QWebSocket *socket : m_matches.value(matchId))
        members.append(m_clients.value(socket).member);
    return members;
}

int FakeRealtimeServer::countReceived(const QString &kind) const
{
    // The quotes keep a kind from matching inside a longer word. A message counts once however
    // often it holds the word, and it counts even if the word is a value or the message was
    // rejected.
    const QString quoted = QLatin1Char('"') + kind + QLatin1Char('"');
    return int(std::count_if(m_received.begin(), m_received.end(),
                             [&quoted](const QString &text) { return text.contains(quoted); }));
}

void FakeRealtimeServer::sendTo(QWebSocket *socket, const QByteArray &text)
{
    if (socket && socket->state() == QAbstractSocket::ConnectedState)
        socket->sendTextMessage(QString::fromUtf8(text));
}

void FakeRealtimeServer::reply(QWebSocket *socket, const QString &kind, const QByteArray &text)
{
    // Each reply uses up the oldest hold of its kind, and without one it goes out at once. Events
    // are not held, so a delayed join reply arrives after the presence event of that same join.
    auto held = m_heldReplies.find(kind);
    if (held == m_heldReplies.end() || held->empty()) {
        sendTo(socket, text);
        return;
    }
    const int delay = held->front().delayMs;
    held->pop_front();
    if (delay < 0)
        return;
    // The client may be gone when the timer fires; the guard is null then and the reply is
    // dropped.
    QPointer<QWebSocket> guard(socket);
    QTimer::singleShot(delay, this, [this, guard, text] {
        if (guard)
            sendTo(guard, text);
    });
}

void FakeRealtimeServer::presenceEvent(const QString &matchId, const QList<Member> &joins,
                                       const QList<Member> &leaves, QWebSocket *skip)
{
    Json event = Json::object();
    event["match_id"] = matchId.toStdString();
    // An empty list is left out of the event altogether, not sent as an empty array.
    if (!joins.isEmpty()) {
        Json list = Json::array();
        for (const Member &member : joins)
            list.push_back(presenceJson(member));
        event["joins"] = list;
    }
    if (!leaves.isEmpty()) {
        Json list = Json::array();
        for (const Member &member : leaves)
            list.push_back(presenceJson(member));
        event["leaves"] = list;
    }
    const QByteArray text = dump(Json{{"match_presence_event", event}});
    for (QWebSocket *member : m_matches.value(matchId)) {
        if (member != skip)
            sendTo(member, text);
    }
}

void FakeRealtimeServer::onText(QWebSocket *socket, const QString &text)
{
    m_received.append(text);
    // The last argument turns exceptions off: broken JSON comes back as a discarded value, which
    // is tested below.
    const Json envelope = Json::parse(text.toStdString(), nullptr, false);
    // As the real server: anything unreadable closes the socket without a word.
    const auto closeSocket = [socket] { socket->close(); };
    if (envelope.is_discarded() || !envelope.is_object()) {
        closeSocket();
        return;
    }
    std::optional<std::string> cid;
    QString kind;
    Json body;
    // Allows one known kind with an object as its body, plus an optional string "cid".
    // {"cid":"1","ping":{}} passes; a second kind, an unknown key or a numeric "cid" closes the
    // socket.
    for (auto it = envelope.begin(); it != envelope.end(); ++it) {
        if (it.key() == "cid" && it->is_string()) {
            cid = it->get<std::string>();
            continue;
        }
        static const QStringList known{QStringLiteral("match_create"), QStringLiteral("match_join"),
                                       QStringLiteral("match_leave"), QStringLiteral("match_data_send"),
                                       QStringLiteral("ping")};
        const QString key = QString::fromStdString(it.key());
        if (!known.contains(key) || !kind.isEmpty() || !it->is_object()) {
            closeSocket();
            return;
        }
        kind = key;
        body = *it;
    }
    if (kind.isEmpty()) {
        closeSocket();
        return;
    }
    // A reference, so that the branches below change the stored client. Adding to `m_clients`
    // while it is held could invalidate it.
    Client &client = m_clients[socket];
    const auto answer = [&](Json content) {
        Json out = Json::object();
        // The client's own id is returned so that it can pair the answer with its request.
        if (cid)
            out["cid"] = *cid;
        for (auto it = content.begin(); it != content.end(); ++it)
            out[it.key()] = it.value();
        reply(socket, kind, dump(out));
    };
    const QString matchId = QString::fromStdString(body.value("match_id", std::string()));

    if (kind == QLatin1String("ping")) {
        answer(Json{{"pong", Json::object()}});
    } else if (kind == QLatin1String("match_create")) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('.');
        m_matches[id].append(socket);
        client.matches.append(id);
        // The reply goes out before the presence event, which reaches the creator too, as no
        // socket is skipped.
        answer(Json{{"match", Json{{"match_id", id.toStdString()}, {"size", 1}, {"self", presenceJson(client.member)}}}});
        presenceEvent(id, {client.member}, {});
    } else if (kind == QLatin1String("match_join")) {
        if (!m_matches.contains(matchId)) {
            answer(Json{{"error", Json{{"code", 4}, {"message", "Match not found"}}}});
            return;
        }
        // Lists the others only, and the size counts that list: when B joins a match holding just
        // A, B gets A as the one presence and size 1. Both then receive B's join event.
        Json presences = Json::array();
        for (QWebSocket *member : m_matches.value(matchId)) {
            if (member != socket)
                presences.push_back(presenceJson(m_clients.value(member).member));
        }
        const int size = int(presences.size());
        // Joining twice must not add a second entry, or each message to the match would reach this
        // socket twice.
        if (!m_matches[matchId].contains(socket)) {
            m_matches[matchId].append(socket);
            client.matches.append(matchId);
        }
        answer(Json{{"match", Json{{"match_id", matchId.toStdString()},
                                   {"size", size},
                                   {"presences", presences},
                                   {"self", presenceJson(client.member)}}}});
        presenceEvent(matchId, {client.member}, {});
    } else if (kind == QLatin1String("match_leave")) {
        // Leaving comes first, so the others hear of it before the leaver has its answer. A match
        // the client is not in is answered the same way, with nothing but the "cid".
        removeFromMatch(socket, matchId, true);
        answer(Json::object());
    } else if (kind == QLatin1String("match_data_send")) {
        // No reply; data for a match the sender is not in goes nowhere.
        if (!m_matches.value(matchId).contains(socket))
            return;
        Json data = Json::object();
        data["match_id"] = matchId.toStdString();
        data["presence"] = presenceJson(client.member);
        // Accepted as a string or a number and passed on as a string: 7 and "7" both become "7",
        // and a missing one becomes "0".
        const auto opCode = body.find("op_code");
        data["op_code"] = opCode == body.end() ? std::string("0")
                          : opCode->is_string() ? opCode->get<std::string>()
                                                : std::to_string(opCode->get<std::int64_t>());
        data["data"] = body.value("data", std::string());
        if (body.value("reliable", false))
            data["reliable"] = true;
        const QByteArray out = dump(Json{{"match_data", data}});
        for (QWebSocket *member : m_matches.value(matchId)) {
            if (member != socket)
                sendTo(member, out);
        }
    }
}

void FakeRealtimeServer::removeFromMatch(QWebSocket *socket, const QString &matchId, bool announce)
{
    auto match = m_matches.find(matchId);
    if (match == m_matches.end() || !match->contains(socket))
        return;
    match->removeAll(socket);
    m_clients[socket].matches.removeAll(matchId);
    if (match->isEmpty()) {
        // A relayed match ends with its last member.
        m_matches.erase(match);
        return;
    }
    if (announce)
        presenceEvent(matchId, {}, {m_clients.value(socket).member}, socket);
}

void FakeRealtimeServer::onClosed(QWebSocket *socket)
{
    const auto found = m_clients.find(socket);
    if (found == m_clients.end())
        return;
    // A copy, because `removeFromMatch` shortens the client's own list during the loop. The client
    // itself is removed last, since the leave events still read its member data.
    const QStringList matches = found->matches;
    for (const QString &matchId : matches)
        removeFromMatch(socket, matchId, true);
    m_clients.remove(socket);
    socket->deleteLater();
}

void FakeRealtimeServer::dropSocketsOf(const QString &userId)
{
    // Works on a copy of the keys, because `abort` can run `onClosed` at once and take the client
    // out of the table. The socket object is deleted later, so the pointers stay good for the
    // loop.
    const auto clients = m_clients.keys();
    for (QWebSocket *socket : clients) {
        if (m_clients.value(socket).member.userId == userId)
            socket->abort();
    }
}

void FakeRealtimeServer::delayNextReply(const QString &kind, int delayMs)
{
    // Holds queue up per kind: after delays of 50 and -1, the first reply comes 50 ms late, the
    // second never, the third at once.
    m_heldReplies[kind].push_back(Held{delayMs});
}

void FakeRealtimeServer::injectData(const QString &matchId, const QByteArray &data, qint64 opCode,
                                    const Member &sender, const QString &onlyTo)
{
    Json event = Json::object();
    event["match_id"] = matchId.toStdString();
    event["presence"] = presenceJson(sender);
    event["op_code"] = std::to_string(opCode);
    // Takes raw bytes and encodes them here, so "hi" goes out as "aGk=". Data sent by a client is
    // relayed as the text it came in.
    event["data"] = data.toBase64().toStdString();
    const QByteArray out = dump(Json{{"match_data", event}});
    for (QWebSocket *member : m_matches.value(matchId)) {
        const Member &who = m_clients.value(member).member;
        // The sender need not be connected. If its session id is that of a real member, that
        // connection is left out, as with data it had sent itself.
        if (who.sessionId == sender.sessionId)
            continue;
        if (!onlyTo.isEmpty() && who.userId != onlyTo)
            continue;
        sendTo(member, out);
    }
}

void FakeRealtimeServer::injectPresence(const QString &matchId, int joins)
{
    QList<Member> strangers;
    for (int i = 0; i < joins; ++i) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The counter runs on between calls, so names do not repeat. Strangers are announced but
        // not added to the match: `membersOf` does not list them.
        strangers.append(Member{id, QStringLiteral("stranger%1").arg(++m_counter), id});
    }
    presenceEvent(matchId, strangers, {});
}

void FakeRealtimeServer::injectText(const QString &userId, const QString &text)
{
    // Goes to each connection of the user as it is, without a check, so a test can send broken
    // messages too.
    for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
        if (it->member.userId == userId)
            sendTo(it.key(), text.toUtf8());
    }
}
