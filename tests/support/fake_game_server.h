#pragma once

#include "support/loopback_http_server.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QUrl>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class Clock;

// A game server on 127.0.0.1 that speaks the Nakama HTTP API the app uses,
// with Nakama's answers and both of its error shapes: device and custom
// authentication, session refresh, logout, RPC and user lookup. Tokens are
// HS256 JSON web tokens with "tid", "uid", "usn", "vrs" and "exp", timed by
// the clock it is given. As Nakama, it refuses request bodies over 256 KiB
// (and closes that connection),
// and a logged-out access token stays refused by its session id until it
// would have expired, refreshed copies included. RPCs answer from handlers
// registered by id. Faults are scripted per route and used up one request at
// a time. Every request is recorded.
//
// Later features extend it: more RPC handlers by id, and the realtime socket
// beside the HTTP routes.
class FakeGameServer : public QObject {

public:
    enum class Route { DeviceAuth, CustomAuth, Refresh, Logout, Rpc, Users };

    struct Fault {
        enum class Kind {
            Refuse,           // the route's own 401 (bad key, token or refresh token)
            Fail,             // httpStatus with code and message in the route's error shape
            Raw,              // `raw` written as it is
            Stall,            // never answer
            Drop,             // close the connection without a word
            CloseAfterBody,   // read the request whole, then close without an answer
            OmitRefreshToken, // a session answer without "refresh_token"
            AnswerForUser,    // a session answer for `userId` instead
            OmitTid,          // a session answer whose tokens carry no "tid"
        };
        Kind kind = Kind::Refuse;
        int httpStatus = 0;
        int code = 0;
        QString message;
        QString userId;
        LoopbackHttpServer::Reply raw;

        static Fault of(Kind kind)
        {
            Fault fault;
            fault.kind = kind;
            return fault;
        }
        static Fault refuse() { return of(Kind::Refuse); }
        static Fault fail(int httpStatus, int code, const QString &message);
        static Fault rawReply(LoopbackHttpServer::Reply reply);
        static Fault stall() { return of(Kind::Stall); }
        static Fault drop() { return of(Kind::Drop); }
        static Fault closeAfterBody() { return of(Kind::CloseAfterBody); }
        static Fault omitRefreshToken() { return of(Kind::OmitRefreshToken); }
        static Fault answerForUser(const QString &userId);
        static Fault omitTid() { return of(Kind::OmitTid); }
    };

    struct RpcCall {
        QString id;
        QString userId;
        QString username;
        QString sessionId;
        QMap<QString, QString> vars;
        QString payload; // the JSON string's content
        RecordedRequest request;
    };

    struct RpcReply {
        std::optional<QString> payload; // none: the function returned nothing, answered as "payload":""
        int code = 0;                   // non-zero: refuse with this status code
        QString message;
        bool stall = false;
        bool hold = false; // answered once the server's http().releaseHeld() is called

        static RpcReply ok(const QString &payload)
        {
            RpcReply reply;
            reply.payload = payload;
            return reply;
        }
        static RpcReply empty() { return {}; }
        static RpcReply error(int code, const QString &message)
        {
            RpcReply reply;
            reply.code = code;
            reply.message = message;
            return reply;
        }
        static RpcReply stalled()
        {
            RpcReply reply;
            reply.stall = true;
            return reply;
        }
        // `reply`, written only once the test releases it.
        static RpcReply held(RpcReply reply)
        {
            reply.hold = true;
            return reply;
        }
    };
    using RpcHandler = std::function<RpcReply(const RpcCall &)>;

    struct Tokens {
        QString token;
        QString refreshToken;
    };
    struct MintOptions {
        QString userId;
        QString username = QStringLiteral("player1");
        std::optional<QString> tid; // none: a new one; empty: no "tid" claim
        qint64 accessLifetime = -1; // seconds; -1: the server's setting
        qint64 refreshLifetime = -1;
        QMap<QString, QString> vars;
    };

    explicit FakeGameServer(std::shared_ptr<Clock> clock, QObject *parent = nullptr);

    // "http://127.0.0.1:<port>".
    QString endpoint() const;
    QString serverKey() const { return m_serverKey; }
    LoopbackHttpServer &http() { return m_http; }

    // Lifetimes of the tokens it mints, in seconds.
    qint64 accessLifetime = 7200;
    qint64 refreshLifetime = 7 * 24 * 3600;
    // How far the server's clock runs ahead of the device's, in seconds.
    qint64 secondsAhead = 0;
    // Nakama's socket.max_request_size_bytes default.
    static constexpr qsizetype kMaxRequestBytes = 256 * 1024;

    // Sees every request before it is answered.
    std::function<void(const RecordedRequest &)> onRequest;

    void setRpc(const QString &id, RpcHandler handler) { m_rpcs.insert(id, std::move(handler)); }
    void pushFault(Route route, Fault fault) { m_faults[route].push_back(std::move(fault)); }
    void clearFaults() { m_faults.clear(); }

    // Accounts.
    QString addUser(const QString &username = QStringLiteral("player1"));
    QString linkDevice(const QString &deviceId, const QString &userId);
    void linkCustomId(const QString &customId, const QString &userId);
    std::optional<QString> userOfDevice(const QString &deviceId) const;
    void removeUser(const QString &userId);
    // Ends every session of `userId` at the server, as a sign-out on
    // another device does: its access and refresh tokens are refused.
    void endSessionsOf(const QString &userId);

    // Tokens signed as the server signs its own, for seeding stored sessions.
    Tokens mint(const MintOptions &options);
    // Logout ends the access and the refresh side of a session separately,
    // each by the session id its token carries.
    bool isRevoked(const QString &tid) const { return isAccessRevoked(tid) && isRefreshRevoked(tid); }
    bool isAccessRevoked(const QString &tid) const { return m_accessBlockedUntil.value(tid, 0) > now(); }
    bool isRefreshRevoked(const QString &tid) const { return m_revokedRefresh.contains(tid); }

    // Whose valid access token this is (the realtime socket checks it too).
    struct TokenOwner {
        QString userId;
        QString username;
        QString sessionId;
    };
    std::optional<TokenOwner> ownerOfAccessToken(const QString &token) const;
    // The realtime socket's check, as Nakama 3.18's socket acceptor makes it:
    // signature, expiry and user, not whether the session was logged out.
    std::optional<TokenOwner> ownerOfSocketToken(const QString &token) const;

    const QList<RecordedRequest> &requests() const { return m_http.requests(); }
    // The access token a request carried as its bearer; empty without one.
    static QString bearerOf(const RecordedRequest &request);
    QList<RecordedRequest> requestsTo(const QString &path) const;
    int count(const QString &path) const { return int(requestsTo(path).size()); }
    static QString pathOf(Route route);

private:
    struct User {
        QString id;
        QString username;
    };
    struct Claims {
        QString tid;
        QString uid;
        QString usn;
        QMap<QString, QString> vars;
        qint64 exp = 0;
    };

    LoopbackHttpServer::Reply handle(const RecordedRequest &request);
    LoopbackHttpServer::Reply authenticate(Route route, const RecordedRequest &request);
    LoopbackHttpServer::Reply refresh(const RecordedRequest &request);
    LoopbackHttpServer::Reply logout(const RecordedRequest &request);
    LoopbackHttpServer::Reply rpc(const RecordedRequest &request);
    LoopbackHttpServer::Reply users(const RecordedRequest &request);

    std::optional<Fault> takeFault(Route route);
    std::optional<LoopbackHttpServer::Reply> applyFault(Route route, const std::optional<Fault> &fault);
    LoopbackHttpServer::Reply sessionAnswer(const User &user, const std::optional<QString> &tid,
                                            const QMap<QString, QString> &vars, bool created,
                                            const std::optional<Fault> &fault);
    std::optional<LoopbackHttpServer::Reply> checkServerKey(const RecordedRequest &request) const;
    std::optional<Claims> verify(const QString &token, const QByteArray &secret) const;
    std::optional<Claims> verifyAccess(const QString &token) const;
    std::optional<Claims> verifyRefresh(const QString &token) const;
    std::optional<Claims> bearerClaims(const RecordedRequest &request) const;
    void blockAccess(const QString &tid, qint64 until);
    QString sign(const QByteArray &payload, const QByteArray &secret) const;
    qint64 now() const;
    QString newUuid();

    static LoopbackHttpServer::Reply gatewayError(int status, int code, const QString &message,
                                                  const QByteArray &wwwAuthenticate = {});
    static LoopbackHttpServer::Reply rpcError(int status, int code, const QString &message, bool objectError = false);

    std::shared_ptr<Clock> m_clock;
    LoopbackHttpServer m_http;
    QString m_serverKey;
    QByteArray m_accessSecret;
    QByteArray m_refreshSecret;
    quint64 m_counter = 0;
    QHash<QString, User> m_users;
    QHash<QString, QString> m_deviceUsers;
    QHash<QString, QString> m_customUsers;
    QHash<QString, RpcHandler> m_rpcs;
    QHash<Route, std::deque<Fault>> m_faults;
    // Session id -> unix second until which its access tokens are refused.
    QHash<QString, qint64> m_accessBlockedUntil;
    QSet<QString> m_revokedRefresh;
    QMultiHash<QString, QString> m_userTids;
};

inline size_t qHash(FakeGameServer::Route route, size_t seed = 0)
{
    return ::qHash(int(route), seed);
}
