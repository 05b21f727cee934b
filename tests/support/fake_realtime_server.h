#pragma once

#include "support/fake_game_server.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWebSocketServer>

#include <deque>
#include <optional>

class QWebSocket;

// The realtime socket of the fake game server, on the same port as its HTTP
// API ("/ws?token=…&format=json"), speaking Nakama's realtime JSON as a
// Nakama 3.18 server does: relayed matches that forward data to the other
// members only, presence events on join and leave, cid replies and error
// replies. A bad or expired token is refused before the upgrade with Nakama's
// plain-text 401, and the connection stays open as Nakama keeps it; a token
// whose session was logged out is still let in, as Nakama 3.18 lets it. Hooks drop sockets,
// hold replies back, inject data and presences.
class FakeRealtimeServer : public QObject {
    Q_OBJECT
public:
    explicit FakeRealtimeServer(FakeGameServer &server, QObject *parent = nullptr);
    ~FakeRealtimeServer() override;

    struct Member {
        QString userId;
        QString username;
        QString sessionId;
    };

    // Open sockets, and the sockets of one user.
    int connectionCount() const { return int(m_clients.size()); }
    // Upgrades answered with a refusal; the server never closes those
    // connections itself.
    int refusedUpgrades() const { return m_refusedUpgrades; }
    QList<Member> connectionsOf(const QString &userId) const;
    // Matches and their members, in joining order.
    QStringList matchIds() const { return m_matches.keys(); }
    QList<Member> membersOf(const QString &matchId) const;
    // Every envelope a client sent, as text.
    const QList<QString> &received() const { return m_received; }
    int countReceived(const QString &kind) const;

    // The next `count` upgrades are refused as a bad token is, whatever they carry.
    void refuseNextUpgrades(int count = 1) { m_upgradesToRefuse = count; }
    // Closes every socket of the user at once, as a dropped network would.
    void dropSocketsOf(const QString &userId);
    // The reply to the next request of `kind` ("match_join", "match_create",
    // "match_leave") comes `delayMs` late; a negative delay never comes.
    void delayNextReply(const QString &kind, int delayMs);
    // Match data as if `sender` had sent it: to every member but the sender
    // (or to `onlyTo`'s sockets). `sender` may name a session that is no member.
    void injectData(const QString &matchId, const QByteArray &data, qint64 opCode, const Member &sender,
                    const QString &onlyTo = {});
    // A presence event with members that never connected (joins) to every member.
    void injectPresence(const QString &matchId, int joins);
    // A text frame written as it is to every socket of the user.
    void injectText(const QString &userId, const QString &text);

private:
    struct Client {
        QPointer<QWebSocket> socket;
        Member member;
        QStringList matches;
    };
    struct Held {
        int delayMs;
    };

    bool upgrade(const RecordedRequest &request, QTcpSocket *socket);
    void onConnection();
    void onText(QWebSocket *socket, const QString &text);
    void onClosed(QWebSocket *socket);
    void reply(QWebSocket *socket, const QString &kind, const QByteArray &text);
    void sendTo(QWebSocket *socket, const QByteArray &text);
    void removeFromMatch(QWebSocket *socket, const QString &matchId, bool announce);
    void presenceEvent(const QString &matchId, const QList<Member> &joins, const QList<Member> &leaves,
                       QWebSocket *skip = nullptr);

    FakeGameServer &m_server;
    QWebSocketServer m_sockets;
    QHash<QWebSocket *, Client> m_clients;
    QMap<QString, QList<QWebSocket *>> m_matches;
    QHash<QString, std::deque<Held>> m_heldReplies;
    QList<QString> m_received;
    int m_refusedUpgrades = 0;
    int m_upgradesToRefuse = 0;
    quint64 m_counter = 0;
};
