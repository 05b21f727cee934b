/*
 * Serves account, session, RPC and user-lookup requests over loopback HTTP from in-memory tables
 * of users and links. One dispatcher picks the route; the route first takes a queued fault, then
 * checks credentials and body, then answers. Sessions are pairs of signed tokens, access and
 * refresh, each with its own secret, and both carry the same session id. Ending a session marks
 * that id rather than the tokens, with separate records for the access and the refresh side.
 * Minting and checking read the same shifted clock, so a test can age tokens without waiting.
 */
#include "support/fake_game_server.h"

#include "utils/clock.h"

#include <QMessageAuthenticationCode>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;
using Reply = LoopbackHttpServer::Reply;

const QByteArray kJwtHeader = R"({"alg":"HS256","typ":"JWT"})";

QByteArray base64Url(const QByteArray &bytes)
{
    // The URL alphabet without padding is the form JWT segments take. verify() encodes its own
    // signature the same way and compares the texts.
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Gives the HTTP status for the error code an RPC handler returns: 5 goes out as 404, 16 as 401,
// and a code not listed, such as 2, as 500. Queued faults do not pass through here, since they
// carry their own status.
int httpStatusFor(int code)
{
    switch (code) {
    case 3: case 9: case 11: return 400;
    case 5: return 404;
    case 6: case 10: return 409;
    case 7: return 403;
    case 8: return 429;
    case 12: return 501;
    case 14: return 503;
    case 4: return 504;
    case 16: return 401;
    default: return 500;
    }
}

std::optional<Json> parse(const QByteArray &body)
{
    // The false argument turns exceptions off, so bad input comes back as a discarded value. A
    // literal null parses well and is returned as a value, which is why callers also test the
    // type.
    Json value = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

QString text(const Json &object, const char *key)
{
    const auto it = object.find(key);
    // An absent key, a value that is not a string and an empty string all give an empty result, so
    // callers treat the three alike.
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

QMap<QString, QString> varsOf(const Json &object)
{
    QMap<QString, QString> vars;
    const auto it = object.find("vars");
    if (it == object.end() || !it->is_object())
        return vars;
    for (auto v = it->begin(); v != it->end(); ++v) {
        // Values of other types are dropped without an error: {"a":"1","b":2} yields only a.
        if (v->is_string())
            vars.insert(QString::fromStdString(v.key()), QString::fromStdString(v->get<std::string>()));
    }
    return vars;
}

Reply jsonReply(int status, const QByteArray &body, const QByteArray &wwwAuthenticate = {})
{
    Reply reply = LoopbackHttpServer::json(status, body);
    if (!wwwAuthenticate.isEmpty())
        reply.headers.append({"Www-Authenticate", wwwAuthenticate});
    return reply;
}

} // namespace

// The status and code are sent as given, without being matched to each other. The route decides
// the shape of the body: RPC errors differ from those of the other routes.
FakeGameServer::Fault FakeGameServer::Fault::fail(int httpStatus, int code, const QString &message)
{
    Fault fault = of(Kind::Fail);
    fault.httpStatus = httpStatus;
    fault.code = code;
    fault.message = message;
    return fault;
}

FakeGameServer::Fault FakeGameServer::Fault::rawReply(LoopbackHttpServer::Reply reply)
{
    Fault fault = of(Kind::Raw);
    fault.raw = std::move(reply);
    return fault;
}

FakeGameServer::Fault FakeGameServer::Fault::answerForUser(const QString &userId)
{
    Fault fault = of(Kind::AnswerForUser);
    fault.userId = userId;
    return fault;
}

FakeGameServer::FakeGameServer(std::shared_ptr<Clock> clock, QObject *parent)
    : QObject(parent), m_clock(std::move(clock)),
      m_serverKey(QStringLiteral("5e1f0c9a7b3d2e4f6a8b0c1d2e3f4a5b6c7d8e9f0a1b2c3d4e5f6a7b8c9d0e1f")),
      m_accessSecret("fake-access-secret"), m_refreshSecret("fake-refresh-secret")
{
    // Its tokens are stamped on the app's clock: one on the wall clock would
    // expire, or not, by the day the test runs.
    if (!m_clock)
        throw std::invalid_argument("FakeGameServer needs the test's clock");
    m_http.setHandler([this](const RecordedRequest &request) { return handle(request); });
}

QString FakeGameServer::endpoint() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_http.port());
}

QString FakeGameServer::pathOf(Route route)
{
    switch (route) {
    case Route::DeviceAuth: return QStringLiteral("/v2/account/authenticate/device");
    case Route::CustomAuth: return QStringLiteral("/v2/account/authenticate/custom");
    case Route::Refresh: return QStringLiteral("/v2/account/session/refresh");
    case Route::Logout: return QStringLiteral("/v2/session/logout");
    // A prefix, unlike the other paths. The dispatcher matches it by its start, and rpc() cuts it
    // off to get the function id, so "/v2/rpc/tamsel_daily_challenge" calls
    // "tamsel_daily_challenge".
    case Route::Rpc: return QStringLiteral("/v2/rpc/");
    case Route::Users: return QStringLiteral("/v2/user");
    }
    return {};
}

QList<RecordedRequest> FakeGameServer::requestsTo(const QString &path) const
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest &request : m_http.requests()) {
        // Compares the whole path, so for RPCs the caller has to append the function id to the
        // prefix.
        if (request.path() == path)
            matching.append(request);
    }
    return matching;
}

qint64 FakeGameServer::now() const
{
    // secondsAhead moves the server against the app's clock. With the clock at 1000, a token
    // minted for 60 seconds expires at 1060; raising secondsAhead from 0 to 60 makes it expired at
    // once.
    return m_clock->nowUtc().toSecsSinceEpoch() + secondsAhead;
}

QString FakeGameServer::bearerOf(const RecordedRequest &request)
{
    const QByteArray authorization = request.header("Authorization");
    // Returns the token text without checking it, and an empty string when the header is absent or
    // of another scheme.
    return authorization.startsWith("Bearer ") ? QString::fromLatin1(authorization.mid(7)) : QString();
}

QString FakeGameServer::newUuid()
{
    ++m_counter;
    // The counter makes ids repeatable from run to run, and the 8-4-4-4-12 hex layout satisfies
    // the id check in users(). A counter of 1 gives 00000001-4000-8000-0000-000000001eef, as 7919
    // is 1eef in hex.
    return QStringLiteral("%1-4000-8000-0000-%2")
        .arg(m_counter, 8, 16, QLatin1Char('0'))
        .arg(quint64(m_counter) * 7919, 12, 16, QLatin1Char('0'));
}

QString FakeGameServer::addUser(const QString &username)
{
    User user{newUuid(), username};
    // Only the id is unique; two users may share a username.
    m_users.insert(user.id, user);
    return user.id;
}

QString FakeGameServer::linkDevice(const QString &deviceId, const QString &userId)
{
    // The user is not looked up here. A link to an id that is not in m_users counts as no account
    // when the device logs in, and linking a device again replaces its earlier user.
    m_deviceUsers.insert(deviceId, userId);
    return userId;
}

void FakeGameServer::linkCustomId(const QString &customId, const QString &userId)
{
    m_customUsers.insert(customId, userId);
}

// Reports the link alone, so it still names a user who has since been removed.
std::optional<QString> FakeGameServer::userOfDevice(const QString &deviceId) const
{
    const auto it = m_deviceUsers.constFind(deviceId);
    if (it == m_deviceUsers.constEnd())
        return std::nullopt;
    return *it;
}

void FakeGameServer::removeUser(const QString &userId)
{
    // Links and session ids stay behind. The user's tokens stop working because verify() looks the
    // user up, and the next login by a linked device finds no account and may create a new one.
    m_users.remove(userId);
}

void FakeGameServer::endSessionsOf(const QString &userId)
{
    for (const QString &tid : m_userTids.values(userId)) {
        // The access block lasts for the longer default lifetime, counted from now, while the
        // refresh side is revoked without an end. Both are needed: with the refresh side left
        // open, the client could still pass the check in refresh().
        blockAccess(tid, now() + std::max(accessLifetime, refreshLifetime));
        m_revokedRefresh.insert(tid);
    }
}

QString FakeGameServer::sign(const QByteArray &payload, const QByteArray &secret) const
{
    // The signature covers the encoded header and payload joined by a dot, so verify() can
    // recompute it from the received text without decoding first.
    const QByteArray signingInput = base64Url(kJwtHeader) + '.' + base64Url(payload);
    const QByteArray mac = QMessageAuthenticationCode::hash(signingInput, secret, QCryptographicHash::Sha256);
    return QString::fromLatin1(signingInput + '.' + base64Url(mac));
}

FakeGameServer::Tokens FakeGameServer::mint(const MintOptions &options)
{
    // No tid starts a new session, an empty one leaves the claim out, and any other is kept.
    // newUuid() runs in all three cases, so minting moves the counter and changes the ids handed
    // out later, even when a tid is given.
    const QString tid = options.tid.value_or(newUuid());
    // A refresh mints again under the same session id, so the pair is stored once. These entries
    // are what ending all sessions of a user walks through.
    if (!tid.isEmpty() && !m_userTids.contains(options.userId, tid))
        m_userTids.insert(options.userId, tid);
    // Called once per token. The two payloads differ only in exp, and the separate secrets keep
    // one kind of token from passing as the other.
    const auto claims = [&](qint64 lifetime) {
        OrderedJson payload;
        if (!tid.isEmpty())
            payload["tid"] = tid.toStdString();
        payload["uid"] = options.userId.toStdString();
        payload["usn"] = options.username.toStdString();
        if (!options.vars.isEmpty()) {
            OrderedJson vrs = OrderedJson::object();
            for (auto it = options.vars.cbegin(); it != options.vars.cend(); ++it)
                vrs[it.key().toStdString()] = it.value().toStdString();
            payload["vrs"] = vrs;
        }
        payload["exp"] = now() + lifetime;
        return QByteArray::fromStdString(payload.dump());
    };
    // A negative lifetime means the server's default. Zero is kept and gives a token that is
    // already expired, since exp equal to now is refused.
    const qint64 access = options.accessLifetime >= 0 ? options.accessLifetime : accessLifetime;
    const qint64 refresh = options.refreshLifetime >= 0 ? options.refreshLifetime : refreshLifetime;
    return {sign(claims(access), m_accessSecret), sign(claims(refresh), m_refreshSecret)};
}

std::optional<FakeGameServer::Claims> FakeGameServer::verifyAccess(const QString &token) const
{
    auto claims = verify(token, m_accessSecret);
    if (claims && isAccessRevoked(claims->tid))
        return std::nullopt;
    return claims;
}

std::optional<FakeGameServer::TokenOwner> FakeGameServer::ownerOfAccessToken(const QString &token) const
{
    const auto claims = verifyAccess(token);
    if (!claims)
        return std::nullopt;
    return TokenOwner{claims->uid, claims->usn, claims->tid};
}

// Skips the revocation check that ownerOfAccessToken() makes: after a logout the token still names
// its owner here, until it expires or the user is removed.
std::optional<FakeGameServer::TokenOwner> FakeGameServer::ownerOfSocketToken(const QString &token) const
{
    const auto claims = verify(token, m_accessSecret);
    if (!claims)
        return std::nullopt;
    return TokenOwner{claims->uid, claims->usn, claims->tid};
}

std::optional<FakeGameServer::Claims> FakeGameServer::verifyRefresh(const QString &token) const
{
    auto claims = verify(token, m_refreshSecret);
    // Looks only at the refresh side. A logout that gave just the access token leaves this token
    // usable.
    if (claims && m_revokedRefresh.contains(claims->tid))
        return std::nullopt;
    return claims;
}

std::optional<FakeGameServer::Claims> FakeGameServer::verify(const QString &token, const QByteArray &secret) const
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    const QByteArray signingInput = (parts[0] + QLatin1Char('.') + parts[1]).toLatin1();
    const QByteArray mac = QMessageAuthenticationCode::hash(signingInput, secret, QCryptographicHash::Sha256);
    // The payload is parsed only after the signature matches, so text signed with the other
    // secret, or changed on the way, ends here.
    if (base64Url(mac) != parts[2].toLatin1())
        return std::nullopt;
    const auto payload = parse(QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding));
    if (!payload || !payload->is_object())
        return std::nullopt;
    Claims claims;
    claims.tid = text(*payload, "tid");
    claims.uid = text(*payload, "uid");
    claims.usn = text(*payload, "usn");
    // varsOf() reads a member called "vars", so the claim is wrapped under that name to reuse it.
    if (const auto vrs = payload->find("vrs"); vrs != payload->end())
        claims.vars = varsOf(Json{{"vars", *vrs}});
    // A payload without exp gets 0 and is refused below as expired.
    claims.exp = payload->value("exp", qint64(0));
    if (claims.exp <= now() || !m_users.contains(claims.uid))
        return std::nullopt;
    return claims;
}

void FakeGameServer::blockAccess(const QString &tid, qint64 until)
{
    // Keeps the later end, so a second block cannot shorten the first: a session blocked until
    // 5000 stays so when a token expiring at 3000 is logged out.
    m_accessBlockedUntil[tid] = std::max(m_accessBlockedUntil.value(tid, 0), until);
}

std::optional<FakeGameServer::Claims> FakeGameServer::bearerClaims(const RecordedRequest &request) const
{
    const QByteArray authorization = request.header("Authorization");
    if (!authorization.startsWith("Bearer "))
        return std::nullopt;
    return verifyAccess(QString::fromLatin1(authorization.mid(7)));
}

Reply FakeGameServer::gatewayError(int status, int code, const QString &message, const QByteArray &wwwAuthenticate)
{
    OrderedJson body;
    body["code"] = code;
    body["message"] = message.toStdString();
    return jsonReply(status, QByteArray::fromStdString(body.dump()), wwwAuthenticate);
}

Reply FakeGameServer::rpcError(int status, int code, const QString &message, bool objectError)
{
    OrderedJson body;
    // The two shapes also differ in key order, which OrderedJson keeps as written. The object form
    // is used for Fail faults and for error codes returned by RPC handlers.
    if (objectError) {
        // As a runtime's own error: "error" is an empty object.
        body["code"] = code;
        body["error"] = OrderedJson::object();
        body["message"] = message.toStdString();
    } else {
        body["error"] = message.toStdString();
        body["message"] = message.toStdString();
        body["code"] = code;
    }
    return jsonReply(status, QByteArray::fromStdString(body.dump()));
}

std::optional<FakeGameServer::Fault> FakeGameServer::takeFault(Route route)
{
    auto it = m_faults.find(route);
    if (it == m_faults.end() || it->empty())
        return std::nullopt;
    // Taken off the queue as the request arrives, so it is used up even when a later check refuses
    // that request.
    Fault fault = it->front();
    it->pop_front();
    return fault;
}

// An empty result means the route carries on as usual. Login and refresh then hand the same fault
// to sessionAnswer(), which may still alter the tokens; on the other routes such a fault is
// consumed without effect.
std::optional<Reply> FakeGameServer::applyFault(Route route, const std::optional<Fault> &fault)
{
    if (!fault)
        return std::nullopt;
    const bool rpcShape = route == Route::Rpc;
    switch (fault->kind) {
    case Fault::Kind::Refuse:
        switch (route) {
        case Route::DeviceAuth:
        case Route::CustomAuth:
            return gatewayError(401, 16, QStringLiteral("Server key invalid"), "Server key invalid");
        case Route::Refresh:
            return gatewayError(401, 16, QStringLiteral("Refresh token invalid or expired."),
                                "Refresh token invalid or expired.");
        case Route::Rpc:
            return rpcError(401, 16, QStringLiteral("Auth token invalid"));
        case Route::Logout:
        case Route::Users:
            return gatewayError(401, 16, QStringLiteral("Auth token invalid"), "Auth token invalid");
        }
        return std::nullopt;
    case Fault::Kind::Fail:
        return rpcShape ? rpcError(fault->httpStatus, fault->code, fault->message, true)
                        : gatewayError(fault->httpStatus, fault->code, fault->message);
    case Fault::Kind::Raw:
        return fault->raw;
    case Fault::Kind::Stall:
        return LoopbackHttpServer::stalled();
    case Fault::Kind::Drop: {
        Reply reply;
        reply.dropConnection = true;
        return reply;
    }
    case Fault::Kind::CloseAfterBody: {
        Reply reply;
        reply.closeAfterBody = true;
        return reply;
    }
    default:
        return std::nullopt; // shapes a successful answer instead
    }
}

std::optional<Reply> FakeGameServer::checkServerKey(const RecordedRequest &request) const
{
    const QByteArray authorization = request.header("Authorization");
    if (!authorization.startsWith("Basic "))
        return gatewayError(401, 16, QStringLiteral("Server key required"), "Server key required");
    const QByteArray credentials = QByteArray::fromBase64(authorization.mid(6));
    // The key is the user name and the password is empty, hence the colon at the end. The
    // comparison is exact, so a password after the colon is refused too.
    if (credentials != m_serverKey.toLatin1() + ':')
        return gatewayError(401, 16, QStringLiteral("Server key invalid"), "Server key invalid");
    return std::nullopt;
}

Reply FakeGameServer::sessionAnswer(const User &user, const std::optional<QString> &tid,
                                    const QMap<QString, QString> &vars, bool created, const std::optional<Fault> &fault)
{
    MintOptions options;
    options.userId = user.id;
    options.username = user.username;
    options.tid = tid;
    options.vars = vars;
    if (fault && fault->kind == Fault::Kind::AnswerForUser) {
        options.userId = fault->userId;
        // Tokens for an id not in m_users would fail verify(), so the user is added first.
        if (!m_users.contains(fault->userId))
            m_users.insert(fault->userId, User{fault->userId, QStringLiteral("someone")});
        // The other user gets a fresh session id. Keeping the caller's would tie two users to one
        // session, and ending it for one would end it for both.
        options.tid = std::nullopt;
    }
    // Empty is not the same as unset here: mint() would make a new id for an unset one, but leaves
    // the claim out for an empty one.
    if (fault && fault->kind == Fault::Kind::OmitTid)
        options.tid = QString();
    const Tokens tokens = mint(options);
    OrderedJson body;
    if (created)
        body["created"] = true;
    body["token"] = tokens.token.toStdString();
    if (!(fault && fault->kind == Fault::Kind::OmitRefreshToken))
        body["refresh_token"] = tokens.refreshToken.toStdString();
    return jsonReply(200, QByteArray::fromStdString(body.dump()));
}

Reply FakeGameServer::handle(const RecordedRequest &request)
{
    // Runs before any routing or check, so a test sees refused requests too and can change the
    // server's state in time for this answer.
    if (onRequest)
        onRequest(request);
    const QString path = request.path();
    if (request.body.size() > kMaxRequestBytes) {
        // Nakama's HTTP layer answers before any route sees the request, in
        // the gateway's shape whatever the route, and closes the connection.
        Reply reply = gatewayError(400, 3, QStringLiteral("http: request body too large"));
        reply.closeAfterAnswer = true;
        return reply;
    }
    if (request.method == "POST" && path == pathOf(Route::DeviceAuth))
        return authenticate(Route::DeviceAuth, request);
    if (request.method == "POST" && path == pathOf(Route::CustomAuth))
        return authenticate(Route::CustomAuth, request);
    if (request.method == "POST" && path == pathOf(Route::Refresh))
        return refresh(request);
    if (request.method == "POST" && path == pathOf(Route::Logout))
        return logout(request);
    // The method is part of each match, so a GET on an RPC path falls through to the 404 below.
    if (request.method == "POST" && path.startsWith(pathOf(Route::Rpc)))
        return rpc(request);
    if (request.method == "GET" && path == pathOf(Route::Users))
        return users(request);
    return gatewayError(404, 5, QStringLiteral("Not Found"));
}

Reply FakeGameServer::authenticate(Route route, const RecordedRequest &request)
{
    // Kept in a variable because it is used twice: to answer outright here, or to shape the
    // session at the end.
    const auto fault = takeFault(route);
    if (auto reply = applyFault(route, fault))
        return *reply;
    if (auto refused = checkServerKey(request))
        return *refused;
    const auto body = parse(request.body);
    if (!body || !body->is_object())
        return gatewayError(400, 3, QStringLiteral("unexpected EOF"));
    const QString id = text(*body, "id");
    // The limits count UTF-8 bytes, not characters: five letters of two bytes each make 10 and
    // pass the device minimum.
    const qsizetype bytes = id.toUtf8().size();
    if (route == Route::DeviceAuth && (bytes < 10 || bytes > 128))
        return gatewayError(400, 3, QStringLiteral("Device ID invalid, must be 10-128 bytes."));
    if (route == Route::CustomAuth && (bytes < 6 || bytes > 128))
        return gatewayError(400, 3, QStringLiteral("Custom ID invalid, must be 6-128 bytes."));
    // Only the exact value "false" turns creation off; without the parameter an account is
    // created.
    const bool create = request.query().queryItemValue(QStringLiteral("create")) != QLatin1String("false");
    auto &links = route == Route::DeviceAuth ? m_deviceUsers : m_customUsers;
    bool created = false;
    auto it = links.find(id);
    // A link whose user was removed is treated like no link, and the insert below then points the
    // same id at the new user.
    if (it == links.end() || !m_users.contains(*it)) {
        if (!create)
            return gatewayError(404, 5, QStringLiteral("User account not found."));
        const QString username = request.query().queryItemValue(QStringLiteral("username"));
        it = links.insert(id, addUser(username.isEmpty() ? QStringLiteral("gmotaFetHs") : username));
        created = true;
    }
    // Without a session id each login opens a new session and leaves the user's earlier ones
    // running.
    return sessionAnswer(m_users.value(*it), std::nullopt, varsOf(*body), created, fault);
}

Reply FakeGameServer::refresh(const RecordedRequest &request)
{
    const auto fault = takeFault(Route::Refresh);
    if (auto reply = applyFault(Route::Refresh, fault))
        return *reply;
    if (auto refused = checkServerKey(request))
        return *refused;
    const auto body = parse(request.body);
    if (!body || !body->is_object())
        return gatewayError(400, 3, QStringLiteral("unexpected EOF"));
    const QString token = text(*body, "token");
    if (token.isEmpty())
        return gatewayError(400, 3, QStringLiteral("Refresh token is required."));
    // This also proves that the user still exists, which the lookup by uid below relies on.
    const auto claims = verifyRefresh(token);
    if (!claims)
        return gatewayError(401, 16, QStringLiteral("Refresh token invalid or expired."),
                            "Refresh token invalid or expired.");
    // The new tokens keep the session id: an access side logged out stays
    // refused for them too, until its own token would have expired.
    const QMap<QString, QString> vars = body->contains("vars") ? varsOf(*body) : claims->vars;
    // Vars in the request replace the old ones as a whole, so an empty object clears them. The
    // refresh token just used is not revoked and works again until it expires or its session is
    // ended.
    return sessionAnswer(m_users.value(claims->uid), claims->tid, vars, false, fault);
}

Reply FakeGameServer::logout(const RecordedRequest &request)
{
    if (auto reply = applyFault(Route::Logout, takeFault(Route::Logout)))
        return *reply;
    // A valid access token is needed in the header even when the body names only a refresh token.
    if (!bearerClaims(request))
        return gatewayError(401, 16, QStringLiteral("Auth token invalid"), "Auth token invalid");
    const auto body = parse(request.body);
    if (!body || !body->is_object())
        return gatewayError(400, 3, QStringLiteral("unexpected EOF"));
    // Each token given ends its own side of its session id: the access token
    // the access side, the refresh token the refresh side. Neither given
    // ends every session of the user.
    const auto access = verifyAccess(text(*body, "token"));
    const auto refreshClaims = verifyRefresh(text(*body, "refresh_token"));
    // The block ends when the given token expires, while the refresh side below stays revoked for
    // good.
    if (access)
        blockAccess(access->tid, access->exp);
    if (refreshClaims)
        m_revokedRefresh.insert(refreshClaims->tid);
    // A token that fails its check counts as not given, so a body holding only an expired token
    // also ends all of the user's sessions.
    if (!access && !refreshClaims) {
        // Read before the loop, because blocking the bearer's own session makes bearerClaims()
        // return nothing.
        const QString user = bearerClaims(request)->uid;
        for (const QString &tid : m_userTids.values(user)) {
            blockAccess(tid, now() + std::max(accessLifetime, refreshLifetime));
            m_revokedRefresh.insert(tid);
        }
    }
    return jsonReply(200, "{}");
}

Reply FakeGameServer::rpc(const RecordedRequest &request)
{
    if (auto reply = applyFault(Route::Rpc, takeFault(Route::Rpc)))
        return *reply;
    if (!request.header("Authorization").startsWith("Bearer "))
        return rpcError(401, 16, QStringLiteral("Auth token or HTTP key required"));
    const auto claims = bearerClaims(request);
    if (!claims)
        return rpcError(401, 16, QStringLiteral("Auth token invalid"));
    const auto body = parse(request.body);
    // The body is a JSON string that itself holds the payload text, so an object has to be encoded
    // twice: the body "{}" in quotes gives the handler {}, while a bare {} is refused.
    if (!body || !body->is_string()) {
        // Names the type found for the error text. Input that does not parse and a literal null
        // are both reported as "object".
        const char *kind = !body ? "object" : body->is_number() ? "number" : body->is_array() ? "array"
                                                                                                : body->is_boolean() ? "bool" : "object";
        return rpcError(400, 3,
                        QStringLiteral("json: cannot unmarshal %1 into Go value of type string").arg(QLatin1String(kind)));
    }
    RpcCall call;
    call.id = request.path().mid(pathOf(Route::Rpc).size());
    // Looked up only after the token and the body have passed, so an unknown function called
    // without a valid token gives 401, not 404.
    const auto handler = m_rpcs.constFind(call.id);
    if (handler == m_rpcs.constEnd())
        return rpcError(404, 5, QStringLiteral("RPC function not found"));
    call.userId = claims->uid;
    call.username = claims->usn;
    call.sessionId = claims->tid;
    call.vars = claims->vars;
    call.payload = QString::fromStdString(body->get<std::string>());
    call.request = request;
    const RpcReply answer = (*handler)(call);
    // Tested after the handler has run, so a stalled call has still had its effects and been seen
    // by the test.
    if (answer.stall)
        return LoopbackHttpServer::stalled();
    Reply reply;
    // Code 0 means success; with any other code the payload is ignored and the message is sent.
    if (answer.code != 0) {
        reply = rpcError(httpStatusFor(answer.code), answer.code, answer.message, true);
    } else {
        // A function that returns nothing is answered with an empty payload.
        OrderedJson out = OrderedJson::object();
        out["payload"] = answer.payload.value_or(QString()).toStdString();
        reply = jsonReply(200, QByteArray::fromStdString(out.dump()));
    }
    // Set on either kind of reply, so an error can be held back just like a success.
    reply.hold = answer.hold;
    return reply;
}

Reply FakeGameServer::users(const RecordedRequest &request)
{
    if (auto reply = applyFault(Route::Users, takeFault(Route::Users)))
        return *reply;
    if (!bearerClaims(request))
        return gatewayError(401, 16, QStringLiteral("Auth token invalid"), "Auth token invalid");
    const QStringList ids = request.query().allQueryItemValues(QStringLiteral("ids"), QUrl::FullyDecoded);
    // Anchored, so the whole id has to match and not just a part of it.
    static const QRegularExpression uuid(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}")));
    // All ids are checked before any lookup, so one malformed id refuses the whole request, even
    // beside valid ones.
    for (const QString &id : ids) {
        if (!uuid.match(id).hasMatch())
            return gatewayError(400, 3, QStringLiteral("ID '%1' is not a valid system ID.").arg(id));
    }
    OrderedJson list = OrderedJson::array();
    // Follows the order of the request. Unknown users are skipped without an error, and an id
    // given twice is listed twice.
    for (const QString &id : ids) {
        const auto it = m_users.constFind(id);
        if (it == m_users.constEnd())
            continue;
        OrderedJson user;
        user["id"] = it->id.toStdString();
        user["username"] = it->username.toStdString();
        user["lang_tag"] = "en";
        user["metadata"] = "{}";
        user["create_time"] = "2026-01-15T12:00:00Z";
        user["update_time"] = "2026-01-15T12:00:00Z";
        list.push_back(user);
    }
    // An empty list is left out, as the gateway writes it.
    OrderedJson out = OrderedJson::object();
    if (!list.empty())
        out["users"] = list;
    return jsonReply(200, QByteArray::fromStdString(out.dump()));
}
