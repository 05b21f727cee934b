#pragma once

#include "services/network/http_client.h"
#include "utils/clock.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <set>

// True when `endpoint` is "https://<the origin's host and port>/nakama/ticket"
// with no query, fragment or user information.
bool validOidcTicketEndpoint(const QString &endpoint, const QString &origin);

// The ticket of a complete answer (status and body), or a
// NakamaProtocolException naming what was wrong.
QString parseNakamaTicketResponse(int status, const QByteArray &body, const QDateTime &nowUtc);

// Exchanges the identity provider's access token for a one-time sign-in
// ticket of the game server, at "/nakama/ticket" on the provider's origin.
// 8 seconds, no redirects, at most 8192 bytes of answer.
class HttpNakamaTicketClient {
public:
    using ClientFactory = std::function<std::unique_ptr<HttpClient>()>;

    HttpNakamaTicketClient(QString origin, std::shared_ptr<Clock> clock, ClientFactory clientFactory = {},
                           std::chrono::milliseconds limit = std::chrono::milliseconds(8000));
    ~HttpNakamaTicketClient();

    QCoro::Task<QString> exchange(QString accessToken);
    // Aborts every exchange in flight; the instance cannot be used afterwards.
    void close();

private:
    ClientFactory _clientFactory;
    QString _endpoint;
    QString _issuer;
    std::set<HttpClient *> _clients;
    std::set<std::shared_ptr<HttpAbort>> _aborts;
    bool _closed = false;

    std::shared_ptr<Clock> m_clock;
    std::chrono::milliseconds m_limit;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
