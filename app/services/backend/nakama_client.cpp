/*
 * Turns calls on the game server into HTTP requests and their answers into sessions, payload texts
 * or user lists. Posts go through _post, which fills in address, headers, deadline and size bound;
 * getUsers builds its own request because it sends a query and no body. Each answer first passes
 * throwUnlessSuccess, so the parsing after it sees only successful statuses. A success that cannot
 * be read becomes a NakamaProtocolException, while a refusal becomes a NakamaApiException. The
 * client keeps no session: callers pass one in with each call that needs it.
 */
#include "services/backend/nakama_client.h"

#include "services/backend/nakama_exceptions.h"
#include "utils/compact_json.h"
#include "utils/json_util.h"

#include <QUrlQuery>

namespace {

QString unusableSession()
{
    return QString::fromUtf8("The game server returned an unusable session.");
}

QByteArray jsonBytes(const Json &value)
{
    return QByteArray::fromStdString(compactJson(value));
}

} // namespace

NakamaApiException::NakamaApiException(int httpStatus, std::optional<int> code, QString message)
    : AppError(code ? "Game server refused the request with code " + std::to_string(*code)
                    : "Game server answered with HTTP status " + std::to_string(httpStatus)),
      m_httpStatus(httpStatus), m_code(code), m_message(std::move(message))
{
}

void throwUnlessSuccess(const HttpResponse &response)
{
    if (response.isSuccess())
        return;
    // Gateway routes answer {"code","message"}; the RPC handler adds "error",
    // which can be an object, so "message" is read first.
    std::optional<int> code;
    QString message;
    if (const auto body = json_util::tryParse(response.body); body && body->is_object()) {
        // A code outside the range of int is dropped, which leaves the exception with its HTTP
        // status alone.
        if (const auto c = json_util::optInteger(*body, "code"); c && *c >= INT_MIN && *c <= INT_MAX)
            code = int(*c);
        if (const auto m = json_util::optQString(*body, "message"))
            message = *m;
        else if (const auto e = json_util::optQString(*body, "error"))
            message = *e;
    }
    // A body that is not a JSON object also ends here, with no code and an empty message.
    throw NakamaApiException(response.status, code, message);
}

// m_http is built from m_config, since the parameter has been moved from by then; this relies on
// m_config being declared before m_http.
NakamaClient::NakamaClient(NakamaClientConfig config) : m_config(std::move(config)), m_http(m_config.deadlineClock) {}

QByteArray NakamaClient::_basic() const
{
    // The key stands as user name with an empty password: the key abc becomes "abc:", which
    // encodes to YWJjOg==.
    return "Basic " + (m_config.serverKey + ':').toBase64();
}

QByteArray NakamaClient::_bearer(const BackendSession &session)
{
    return "Bearer " + session.token.toUtf8();
}

// Parameters are taken by value because the coroutine can still need them after it suspends, when
// the caller's own objects may be gone.
QCoro::Task<HttpResponse> NakamaClient::_post(QString pathAndQuery, QByteArray authorization, QByteArray body,
                                              std::optional<std::chrono::milliseconds> timeout, bool repeatable,
                                              std::optional<qint64> maxResponseBytes)
{
    HttpRequest request;
    request.method = "POST";
    request.url = QUrl(m_config.baseUrl.toString(QUrl::RemovePath | QUrl::StripTrailingSlash) + pathAndQuery);
    request.headers = {{"Content-Type", "application/json"},
                       {"Accept", "application/json"},
                       {"Authorization", authorization}};
    request.body = std::move(body);
    request.timeout = timeout.value_or(m_config.requestTimeout);
    request.idempotent = repeatable;
    // When no bound is given, the default of HttpRequest stays in force.
    if (maxResponseBytes)
        request.maxResponseBytes = *maxResponseBytes;
    co_return co_await m_http.send(std::move(request));
}

QCoro::Task<BackendSession> NakamaClient::_authenticate(QString path, bool create, Json body,
                                                        std::optional<std::chrono::milliseconds> timeout,
                                                        bool repeatable)
{
    // create tells the server whether an unknown id may open a new account; with create=false such
    // an id is refused instead.
    const QString target = path + (create ? QString::fromUtf8("?create=true") : QString::fromUtf8("?create=false"));
    return _exchangeForSession(target, std::move(body), timeout, repeatable);
}

QCoro::Task<BackendSession> NakamaClient::_exchangeForSession(QString pathAndQuery, Json body,
                                                              std::optional<std::chrono::milliseconds> timeout,
                                                              bool repeatable)
{
    const HttpResponse response = co_await _post(pathAndQuery, _basic(), jsonBytes(body), timeout, repeatable);
    throwUnlessSuccess(response);
    const auto answer = json_util::tryParse(response.body);
    const auto token = answer ? json_util::optQString(*answer, "token") : std::nullopt;
    if (!token)
        throw NakamaProtocolException(unusableSession());
    // A missing refresh token is accepted here and becomes an empty string. NakamaService refuses
    // such a session only when it comes to save it.
    const QString refresh = json_util::optQString(*answer, "refresh_token").value_or(QString());
    auto session = BackendSession::fromServerTokens(*token, refresh);
    if (!session)
        throw NakamaProtocolException(unusableSession());
    co_return *session;
}

QCoro::Task<BackendSession> NakamaClient::authenticateDevice(QString id, bool create, QMap<QString, QString> vars)
{
    Json body = Json::object();
    body["id"] = id.toStdString();
    // The vars object is left out when there is nothing to send. Vars sent here can come back in
    // the "vrs" claim, which fromServerTokens reads.
    if (!vars.isEmpty()) {
        Json v = Json::object();
        for (auto it = vars.cbegin(); it != vars.cend(); ++it)
            v[it.key().toStdString()] = it.value().toStdString();
        body["vars"] = v;
    }
    const QString path = QString::fromUtf8("/v2/account/authenticate/device");
    // The same device id yields the same account, however often it is sent.
    co_return co_await _authenticate(path, create, std::move(body), {}, true);
}

QCoro::Task<BackendSession> NakamaClient::authenticateCustom(QString id, bool create,
                                                             std::optional<std::chrono::milliseconds> timeout)
{
    const QString path = QString::fromUtf8("/v2/account/authenticate/custom");
    Json body = Json::object();
    body["id"] = id.toStdString();
    // A sign-in ticket is good for one use.
    co_return co_await _authenticate(path, create, std::move(body), timeout, false);
}

QCoro::Task<BackendSession> NakamaClient::refreshSession(BackendSession session,
                                                         std::optional<std::chrono::milliseconds> timeout)
{
    // Only the refresh token travels, with the server key as authorisation, so this works when the
    // access token has already expired.
    Json body = Json::object();
    body["token"] = session.refreshToken.toStdString();
    const QString path = QString::fromUtf8("/v2/account/session/refresh");
    // A refresh token stays good after use: a second refresh only mints again.
    return _exchangeForSession(path, std::move(body), timeout, true);
}

QCoro::Task<> NakamaClient::logout(BackendSession session, std::optional<std::chrono::milliseconds> timeout)
{
    Json body = Json::object();
    body["token"] = session.token.toStdString();
    body["refresh_token"] = session.refreshToken.toStdString();
    const QString path = QString::fromUtf8("/v2/session/logout");
    // The session's own access token authorises the request, so it must still be accepted by the
    // server; logoutWith covers the other case. Sent without the repeatable mark.
    const HttpResponse response = co_await _post(path, _bearer(session), jsonBytes(body), timeout);
    throwUnlessSuccess(response);
}

QCoro::Task<> NakamaClient::logoutWith(BackendSession bearer, BackendSession ended,
                                       std::optional<std::chrono::milliseconds> timeout)
{
    Json body = Json::object();
    // An empty token is left out of the body rather than sent as an empty string, so the request
    // names only the sides that are to end.
    if (!ended.token.isEmpty())
        body["token"] = ended.token.toStdString();
    if (!ended.refreshToken.isEmpty())
        body["refresh_token"] = ended.refreshToken.toStdString();
    const QString path = QString::fromUtf8("/v2/session/logout");
    const HttpResponse response = co_await _post(path, _bearer(bearer), jsonBytes(body), timeout);
    throwUnlessSuccess(response);
}

QCoro::Task<std::optional<QString>> NakamaClient::rpc(BackendSession session, QString id, QByteArray body,
                                                     std::optional<qint64> maxAnswerBytes)
{
    // The id is percent-encoded to stay one path segment: "a/b" becomes "a%2Fb".
    const QString path = QString::fromUtf8("/v2/rpc/") + QString::fromLatin1(QUrl::toPercentEncoding(id));
    const HttpResponse response = co_await _post(path, _bearer(session), std::move(body), {}, false, maxAnswerBytes);
    throwUnlessSuccess(response);
    const auto answer = json_util::tryParse(response.body);
    if (!answer || !answer->is_object())
        throw NakamaProtocolException(id + QString::fromUtf8(" returned an invalid response."));
    // A missing payload is no error at this level; the caller decides what an empty optional
    // means.
    co_return json_util::optQString(*answer, "payload");
}

QCoro::Task<QList<NakamaUser>> NakamaClient::getUsers(BackendSession session, QStringList ids)
{
    QUrlQuery query;
    // One "ids" item per user, so two ids give "ids=a&ids=b".
    for (const QString &id : ids)
        query.addQueryItem(QString::fromUtf8("ids"), id);
    HttpRequest request;
    request.url = QUrl(m_config.baseUrl.toString(QUrl::RemovePath | QUrl::StripTrailingSlash) + QString::fromUtf8("/v2/user?") +
                       query.toString(QUrl::FullyEncoded));
    request.headers = {{"Accept", "application/json"}, {"Authorization", _bearer(session)}};
    request.timeout = m_config.requestTimeout;
    const HttpResponse response = co_await m_http.send(std::move(request));
    throwUnlessSuccess(response);
    const auto answer = json_util::tryParse(response.body);
    if (!answer || !answer->is_object())
        throw NakamaProtocolException(QString::fromUtf8("The game server returned an unusable user list."));
    QList<NakamaUser> users;
    // An empty list is left out of the answer altogether.
    const auto list = answer->find("users");
    if (list == answer->end())
        co_return users;
    if (!list->is_array())
        throw NakamaProtocolException(QString::fromUtf8("The game server returned an unusable user list."));
    // An entry without a text id is skipped rather than failing the whole list; a missing user
    // name becomes an empty string.
    for (const auto &item : *list) {
        const auto userId = json_util::optQString(item, "id");
        if (userId)
            users.append({*userId, json_util::optQString(item, "username").value_or(QString())});
    }
    co_return users;
}
