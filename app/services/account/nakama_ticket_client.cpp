/*
 * Trades an access token for a short-lived ticket with one POST, and checks the answer strictly
 * before handing the ticket out. An exchange validates the endpoint and the token, registers its
 * client and abort handle in two sets, waits for the answer, and parses it against the clock.
 * close() and the destructor abort through those sets, so an exchange may resume after its owner
 * is gone. For that reason it holds its own copy of the alive flag and reads it before touching
 * members again.
 */
#include "services/account/nakama_ticket_client.h"

#include "services/account/system_browser_oidc_client.h"
#include "services/backend/nakama_exceptions.h"
#include "utils/app_error.h"
#include "utils/json_util.h"
#include "utils/log.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <stdexcept>
#include <utility>

namespace {

constexpr qint64 kBodyLimit = 8192;
const QString kNotIssued = QStringLiteral("The account service did not issue a sign-in ticket.");
const QString kInvalid = QStringLiteral("The account service returned an invalid sign-in ticket.");

// The origin may be written with a trailing "/"; the path goes after the bare origin.
QString ticketEndpointOf(const QString &origin)
{
    const QString bare = origin.endsWith(QLatin1Char('/')) ? origin.chopped(1) : origin;
    return bare + QStringLiteral("/nakama/ticket");
}

} // namespace

bool validOidcTicketEndpoint(const QString &endpoint, const QString &origin)
{
    const QUrl url(endpoint, QUrl::StrictMode);
    const QUrl base(origin, QUrl::StrictMode);
    if (!url.isValid() || !base.isValid())
        return false;
    if (url.scheme() != QLatin1String("https") || base.scheme() != QLatin1String("https") || url.host().isEmpty())
        return false;
    if (url.path() != QLatin1String("/nakama/ticket") || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        return false;
    // The default port is filled in on both sides, so an origin without a port matches an endpoint
    // that spells out 443, while 8443 against no port is refused.
    return url.host() == base.host() && url.port(443) == base.port(443);
}

QString parseNakamaTicketResponse(int status, const QByteArray &body, const QDateTime &nowUtc)
{
    // Size and status come before any parsing, so an error page or an oversized body is never
    // decoded.
    if (status != 201 || body.size() > kBodyLimit)
        throw NakamaProtocolException(kNotIssued);
    // Decoding explicitly makes malformed UTF-8 an error here, before the JSON parser sees the
    // text.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(body);
    if (decoder.hasError())
        throw NakamaProtocolException(kInvalid);
    const auto json = json_util::tryParse(text.toUtf8());
    // The key set must match exactly: an extra member refuses the answer just as a missing one
    // does.
    if (!json || !json->is_object() || !json_util::hasExactKeys(*json, {"ticket", "app_id", "expires_at"}))
        throw NakamaProtocolException(kInvalid);
    const Json &ticket = (*json)["ticket"];
    const Json &appId = (*json)["app_id"];
    const Json &expiresAt = (*json)["expires_at"];
    static const QRegularExpression ticketShape(QStringLiteral("^[A-Za-z0-9_-]{40,96}$"));
    if (!appId.is_string() || appId.get<std::string>() != "tamsel" || !ticket.is_string() || !expiresAt.is_string())
        throw NakamaProtocolException(kInvalid);
    const QString ticketText = json_util::toQString(ticket.get<std::string>());
    if (!ticketShape.match(ticketText).hasMatch())
        throw NakamaProtocolException(kInvalid);

    const QDateTime expiry =
        QDateTime::fromString(json_util::toQString(expiresAt.get<std::string>()), Qt::ISODateWithMs).toUTC();
    const QDateTime now = nowUtc.toUTC();
    // The ticket must still be valid and may run at most 65 seconds ahead. With now at 12:00:00,
    // an expiry of 12:01:05 passes, while 12:01:06 and 12:00:00 itself are both refused.
    if (!expiry.isValid() || expiry <= now || expiry > now.addSecs(65))
        throw NakamaProtocolException(QStringLiteral("The account service returned an invalid sign-in ticket expiry."));
    return ticketText;
}

// `_endpoint` is computed from `origin` before `origin` is moved into `_issuer`. That order comes
// from the member declarations in the class, not from this list, so keep `_endpoint` declared
// first.
HttpNakamaTicketClient::HttpNakamaTicketClient(QString origin, std::shared_ptr<Clock> clock, ClientFactory clientFactory,
                                               std::chrono::milliseconds limit)
    : _clientFactory(clientFactory ? std::move(clientFactory)
                                   : ClientFactory([] { return std::make_unique<HttpClient>(); })),
      _endpoint(ticketEndpointOf(origin)), _issuer(std::move(origin)), m_clock(std::move(clock)),
      m_limit(limit)
{
}

HttpNakamaTicketClient::~HttpNakamaTicketClient()
{
    *m_alive = false;
    close();
}

QCoro::Task<QString> HttpNakamaTicketClient::exchange(QString accessToken)
{
    if (_closed)
        throw OperationCancelled("The account ticket client is closed.");
    // The endpoint is built from the configured origin, so this is really a check of that setting:
    // a plain http origin, or one with a path such as "/x" that yields "/x/nakama/ticket", stops
    // here before the token is sent.
    if (!validOidcTicketEndpoint(_endpoint, _issuer))
        throw NakamaConfigurationException(QStringLiteral("The account ticket build setting is invalid."));
    // A token that is not printable ASCII never goes into a header.
    if (!SystemBrowserOidcAuthorizationClient::isPrintableToken(accessToken))
        throw NakamaProtocolException(QStringLiteral("The account service did not return an access token."));

    // A copy of the shared flag stays readable in this coroutine's frame after the client object
    // is destroyed.
    auto alive = m_alive;
    std::unique_ptr<HttpClient> owned = _clientFactory();
    HttpClient *client = owned.get();
    _clients.insert(client);
    auto abort = std::make_shared<HttpAbort>();
    _aborts.insert(abort);

    HttpRequest request;
    request.method = "POST";
    request.url = QUrl(_endpoint, QUrl::StrictMode);
    request.headers = {{"Authorization", "Bearer " + accessToken.toLatin1()},
                       {"Accept", "application/json"},
                       {"Content-Type", "application/json"}};
    request.body = R"({"app_id":"tamsel"})";
    request.timeout = m_limit;
    request.maxResponseBytes = kBodyLimit;
    auto acceptHead = [](const HttpResponse &head) {
        if (head.status != 201)
            return false;
        const QByteArray length = head.header("Content-Length");
        bool ok = false;
        // toLongLong gives 0 for text that is not a number, which would pass the size test, so
        // `ok` must hold as well. A missing length is let through because maxResponseBytes still
        // bounds the body.
        return length.isEmpty() || (length.toLongLong(&ok) <= kBodyLimit && ok);
    };

    std::optional<QString> ticket;
    std::exception_ptr failure;
    try {
        const HttpResponse response = co_await client->send(std::move(request), acceptHead, abort);
        // The owner may have gone during the wait; `m_clock` below is a member and must not be
        // read then.
        if (!*alive)
            throw HttpError(HttpError::Kind::Aborted, QStringLiteral("The request was aborted."));
        ticket = parseNakamaTicketResponse(response.status, response.body, m_clock->nowUtc());
    } catch (const HttpError &error) {
        switch (error.kind()) {
        case HttpError::Kind::Rejected:
            failure = std::make_exception_ptr(NakamaProtocolException(kNotIssued));
            break;
        case HttpError::Kind::TooLarge:
            failure = std::make_exception_ptr(
                NakamaProtocolException(QStringLiteral("The account service returned an oversized sign-in ticket.")));
            break;
        default:
            failure = std::current_exception();
        }
    } catch (...) {
        failure = std::current_exception();
    }

    // After close() the sets are already empty, so erase returns 0 and the handle is not aborted
    // twice. Once the owner is gone the sets no longer exist and are left alone.
    if (*alive) {
        if (_aborts.erase(abort) > 0 && !abort->isAborted())
            abort->abort();
        _clients.erase(client);
    }
    // Later: this coroutine may be running inside one of the client's replies.
    owned.release()->deleteLater();
    if (failure) {
        qCDebug(lcAccount) << "sign-in ticket exchange failed";
        std::rethrow_exception(failure);
    }
    co_return *ticket;
}

void HttpNakamaTicketClient::close()
{
    _closed = true;
    // Taken out first: an abort ends its exchange at once, and the exchange
    // then removes itself from these sets.
    const std::set<std::shared_ptr<HttpAbort>> aborts = std::exchange(_aborts, {});
    // The clients end with their exchanges, which the aborts below finish.
    _clients.clear();
    // Works on the local copy because an abort can resume an exchange at once, which would
    // otherwise change the set during this loop.
    for (const auto &abort : aborts) {
        if (!abort->isAborted())
            abort->abort();
    }
}
