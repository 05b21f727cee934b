#pragma once

#include "utils/app_error.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

struct NakamaRelayMatch {
    QString matchId;
    bool authoritative = false;
    int presenceCount = 0; // presences the server listed with the match (not this member)
    QString selfSessionId; // this member's realtime session in the match
};

struct NakamaRelayData {
    QString matchId;
    QString senderSessionId; // empty when the server named none
    qint64 opCode = 0;
    QByteArray data;
};

struct NakamaRelayPresenceChange {
    QString matchId;
    QStringList joins; // realtime session ids, in the server's order
    QStringList leaves;
};

// A failure the server reported for one request on the realtime socket.
class NakamaRealtimeError : public AppError {
public:
    NakamaRealtimeError(int code, const QString &message) : AppError(message), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

// The game server's realtime socket as the room transport uses it: relayed
// matches, their data and their presence changes. Data and presence arrive
// as signals, each in an event of its own.
class NakamaRealtimeConnection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~NakamaRealtimeConnection() override = default;

    virtual QCoro::Task<NakamaRelayMatch> createMatch() = 0;
    virtual QCoro::Task<NakamaRelayMatch> joinMatch(QString matchId) = 0;
    virtual QCoro::Task<> leaveMatch(QString matchId) = 0;
    // Completes once handed to the socket; the server acknowledges nothing.
    virtual QCoro::Task<> sendMatchData(QByteArray data, QString matchId, qint64 opCode) = 0;
    virtual QCoro::Task<> close() = 0;

signals:
    void matchData(const NakamaRelayData &data);
    void matchPresence(const NakamaRelayPresenceChange &change);
};

struct NakamaRealtimeConnectArgs {
    QUrl endpoint;
    QString token;
    std::function<void()> onDone;               // the socket closed, expected or not
    std::function<void(QString)> onError;       // the socket reported an error
};

using NakamaRealtimeConnect = std::function<std::shared_ptr<NakamaRealtimeConnection>(NakamaRealtimeConnectArgs)>;

// Returns at once; the socket connects in the background and a failure to
// connect arrives through onError and onDone. Each connection has a client
// key of its own ("tamsel_room_" and a process-wide counter).
std::shared_ptr<NakamaRealtimeConnection> connectHeroicLabsRealtime(NakamaRealtimeConnectArgs args);

// Switches the socket client's own logger off; it runs before every
// connection, so nothing it might print about the address reaches a log.
void suppressNakamaRealtimeSensitiveLogging();

// The socket address derived from the game server's endpoint: port as given,
// else 443 for https and 7350 otherwise; TLS exactly for https. Without the token.
QUrl nakamaRealtimeSocketUrl(const QUrl &endpoint);

// The key the next connection will take, for tests.
int nakamaRealtimeNextClientKeyNumber();
