#pragma once

#include "services/backend/backend_session.h"
#include "services/network/http_client.h"
#include "utils/app_error.h"
#include "utils/json_util.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

// A refusal by the game server: the HTTP status and, when the body carried
// one, the numeric status code with the server's message. The user text names
// the code or the status; message() is the server's own text.
class NakamaApiException : public AppError {
public:
    NakamaApiException(int httpStatus, std::optional<int> code, QString message);
    int httpStatus() const { return m_httpStatus; }
    const std::optional<int> &code() const { return m_code; }
    const QString &message() const { return m_message; }

private:
    int m_httpStatus;
    std::optional<int> m_code;
    QString m_message;
};

struct NakamaUser {
    QString id;
    QString username;
};

struct NakamaClientConfig {
    QUrl baseUrl;          // scheme, host and port only
    QByteArray serverKey;  // credential of requests without a session
    // Every request has one, so a stalled connection cannot hold a caller.
    std::chrono::milliseconds requestTimeout{30000};
    // What the deadlines run on; none: the system's.
    std::shared_ptr<Clock> deadlineClock;
};

// The game server's HTTP API as the app uses it. Requests without a session
// carry the server key by Basic authorisation, the others the access token.
class NakamaClient {
public:
    explicit NakamaClient(NakamaClientConfig config);

    QCoro::Task<BackendSession> authenticateDevice(QString id, bool create, QMap<QString, QString> vars);
    QCoro::Task<BackendSession> authenticateCustom(QString id, bool create,
                                                   std::optional<std::chrono::milliseconds> timeout = {});
    QCoro::Task<BackendSession> refreshSession(BackendSession session,
                                               std::optional<std::chrono::milliseconds> timeout = {});
    QCoro::Task<> logout(BackendSession session, std::optional<std::chrono::milliseconds> timeout = {});
    // Ends `ended` with the access token of `bearer`, a session of the same
    // user; for a session whose own access token the server already refuses.
    // Either token of `ended` may be left empty to leave that side alone.
    QCoro::Task<> logoutWith(BackendSession bearer, BackendSession ended,
                             std::optional<std::chrono::milliseconds> timeout = {});
    // `body` is the request body as sent (a JSON string); the answer's
    // payload text, or none when it carried none. An answer of more than
    // `maxAnswerBytes` (the HTTP default when unset) fails as too large.
    QCoro::Task<std::optional<QString>> rpc(BackendSession session, QString id, QByteArray body,
                                            std::optional<qint64> maxAnswerBytes = std::nullopt);
    QCoro::Task<QList<NakamaUser>> getUsers(BackendSession session, QStringList ids);

    const NakamaClientConfig &config() const { return m_config; }

private:
    // `repeatable`: sending it twice does no harm, so the network stack may
    // resend it after a kept-alive connection closed unanswered; every other
    // post (an RPC above all) fails instead.
    QCoro::Task<HttpResponse> _post(QString pathAndQuery, QByteArray authorization, QByteArray body,
                                    std::optional<std::chrono::milliseconds> timeout, bool repeatable = false,
                                    std::optional<qint64> maxResponseBytes = std::nullopt);
    QCoro::Task<BackendSession> _authenticate(QString path, bool create, Json body,
                                              std::optional<std::chrono::milliseconds> timeout, bool repeatable);
    // Posts `body` with the server key and reads the session of the answer;
    // authentication and refresh alike.
    QCoro::Task<BackendSession> _exchangeForSession(QString pathAndQuery, Json body,
                                                    std::optional<std::chrono::milliseconds> timeout,
                                                    bool repeatable);
    QByteArray _basic() const;
    static QByteArray _bearer(const BackendSession &session);

    NakamaClientConfig m_config;
    HttpClient m_http;
};

// Throws NakamaApiException for a status outside 2xx.
void throwUnlessSuccess(const HttpResponse &response);
