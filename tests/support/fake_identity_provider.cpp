#include "support/fake_identity_provider.h"

#include "channel_names.h"
#include "message_channel.h"
#include "services/network/http_client.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QTimer>
#include <QVariantMap>

#include <cjose/header.h>
#include <cjose/jwk.h>
#include <cjose/jws.h>

#include <stdexcept>

namespace {

QString randomText(int bytes = 24)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char &c : raw)
        c = char(QRandomGenerator::global()->bounded(256));
    return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray b64(const QByteArray &data)
{
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The provider's keys, made once per test process.
struct Keys {
    cjose_jwk_t *rsa = nullptr;      // kid "rsa-1", RS256
    cjose_jwk_t *ec = nullptr;       // kid "ec-1", ES256
    cjose_jwk_t *ps = nullptr;       // kid "ps-1", PS256
    cjose_jwk_t *stranger = nullptr; // same kid as rsa, not in the set

    static const Keys &get()
    {
        static Keys keys = [] {
            Keys k;
            static const uint8_t exponent[] = {0x01, 0x00, 0x01};
            k.rsa = cjose_jwk_create_RSA_random(2048, exponent, sizeof exponent, nullptr);
            k.ps = cjose_jwk_create_RSA_random(2048, exponent, sizeof exponent, nullptr);
            k.stranger = cjose_jwk_create_RSA_random(2048, exponent, sizeof exponent, nullptr);
            k.ec = cjose_jwk_create_EC_random(CJOSE_JWK_EC_P_256, nullptr);
            if (!k.rsa || !k.ps || !k.stranger || !k.ec)
                throw std::runtime_error("fake provider: key generation failed");
            return k;
        }();
        return keys;
    }
};

Json publicJwk(cjose_jwk_t *jwk, const char *kid, const char *alg)
{
    char *text = cjose_jwk_to_json(jwk, false, nullptr);
    Json key = Json::parse(text);
    free(text);
    key["kid"] = kid;
    key["alg"] = alg;
    key["use"] = "sig";
    return key;
}

} // namespace

FakeIdentityProvider::FakeIdentityProvider(std::shared_ptr<Clock> clock, QObject *parent)
    : HttpsFakeServer("fake provider", parent), m_clock(std::move(clock))
{
    Keys::get();
}

QString FakeIdentityProvider::issueAccessToken()
{
    const QString token = randomText(32);
    m_accessTokens.append(token);
    m_secrets.append(token);
    m_lastAccessToken = token;
    return token;
}

Json FakeIdentityProvider::keySet() const
{
    const Keys &keys = Keys::get();
    return Json{{"keys", Json::array({publicJwk(keys.rsa, "rsa-1", "RS256"), publicJwk(keys.ec, "ec-1", "ES256"),
                                      publicJwk(keys.ps, "ps-1", "PS256")})}};
}

void FakeIdentityProvider::onRequest(QSslSocket *socket, const RecordedRequest &request)
{
    answer(socket, answerFor(request));
}

LoopbackHttpServer::Reply FakeIdentityProvider::answerFor(const RecordedRequest &request)
{
    const QString path = request.path();
    if (path == QLatin1String("/.well-known/openid-configuration") && request.method == "GET") {
        Json document = {
            {"issuer", issuer().toStdString()},
            {"authorization_endpoint", (origin() + "/authorize").toStdString()},
            {"token_endpoint", (origin() + "/token").toStdString()},
            {"jwks_uri", (origin() + "/jwks").toStdString()},
            {"response_types_supported", {"code"}},
            {"subject_types_supported", {"public"}},
            {"id_token_signing_alg_values_supported", {"RS256", "ES256", "PS256"}},
            {"code_challenge_methods_supported", {"S256"}},
        };
        if (knobs.editDiscovery)
            knobs.editDiscovery(document);
        return LoopbackHttpServer::json(knobs.discoveryStatus, QByteArray::fromStdString(document.dump()));
    }
    if (path == QLatin1String("/jwks") && request.method == "GET")
        return LoopbackHttpServer::json(knobs.keysStatus,
                                        knobs.keysBody.value_or(QByteArray::fromStdString(keySet().dump())));
    if (path == QLatin1String("/authorize") && request.method == "GET")
        return authorize(request);
    if (path == QLatin1String("/token") && request.method == "POST")
        return token(request);
    if (path == QLatin1String("/nakama/ticket") && request.method == "POST")
        return ticket(request);
    if (path == QLatin1String("/account/delete") && request.method == "GET")
        return LoopbackHttpServer::text(200, "<!doctype html><p>Delete your Tovel account?</p>", "text/html");
    return LoopbackHttpServer::json(404, R"({"error":"not_found"})");
}

LoopbackHttpServer::Reply FakeIdentityProvider::authorize(const RecordedRequest &request)
{
    const QUrlQuery query = request.query();
    auto item = [&query](const char *name) { return query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded); };
    if (item("response_type") != QLatin1String("code") || item("code_challenge_method") != QLatin1String("S256")
        || item("code_challenge").isEmpty() || item("client_id").isEmpty())
        return LoopbackHttpServer::text(400, "bad authorization request");
    QUrl redirect(item("redirect_uri"));
    QUrlQuery back;
    QString state = item("state");
    QString iss = issuer();
    switch (knobs.authorization) {
    case Authorization::Code: {
        const QString code = randomText();
        m_secrets.append(code);
        m_codes.insert(code, {item("code_challenge"), item("nonce"), item("redirect_uri"), item("client_id")});
        back.addQueryItem(QStringLiteral("code"), code);
        break;
    }
    case Authorization::AccessDenied:
        back.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
        break;
    case Authorization::ProviderError:
        back.addQueryItem(QStringLiteral("error"), QStringLiteral("server_error"));
        break;
    case Authorization::WrongState: {
        const QString code = randomText();
        back.addQueryItem(QStringLiteral("code"), code);
        state = QStringLiteral("another-state");
        break;
    }
    case Authorization::WrongIssuer: {
        const QString code = randomText();
        back.addQueryItem(QStringLiteral("code"), code);
        iss = QStringLiteral("https://idp.invalid");
        break;
    }
    }
    back.addQueryItem(QStringLiteral("state"), state);
    back.addQueryItem(QStringLiteral("iss"), iss);
    redirect.setQuery(back);
    LoopbackHttpServer::Reply reply;
    reply.status = 302;
    reply.headers.append({"Location", redirect.toString(QUrl::FullyEncoded).toUtf8()});
    return reply;
}

LoopbackHttpServer::Reply FakeIdentityProvider::token(const RecordedRequest &request)
{
    if (knobs.tokenStatus) {
        LoopbackHttpServer::Reply reply = LoopbackHttpServer::json(*knobs.tokenStatus, R"({"error":"scripted"})");
        if (!knobs.tokenLocation.isEmpty())
            reply.headers.append({"Location", knobs.tokenLocation});
        return reply;
    }
    const QUrlQuery form(QString::fromUtf8(request.body).replace(QLatin1Char('+'), QLatin1Char(' ')));
    auto item = [&form](const char *name) { return form.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded); };
    auto refuse = [](const char *error) {
        return LoopbackHttpServer::json(400, QByteArray(R"({"error":")") + error + "\"}");
    };
    if (item("grant_type") != QLatin1String("authorization_code"))
        return refuse("unsupported_grant_type");
    const auto pending = m_codes.find(item("code"));
    if (pending == m_codes.end())
        return refuse("invalid_grant");
    const PendingCode code = *pending;
    m_codes.erase(pending); // one use only
    if (item("client_id") != code.clientId || item("client_id") != QLatin1String("tamsel"))
        return refuse("invalid_client");
    if (item("redirect_uri") != code.redirectUri)
        return refuse("invalid_grant");
    const QString verifier = item("code_verifier");
    m_secrets.append(verifier);
    const QString challenge = QString::fromLatin1(b64(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)));
    if (verifier.size() < 43 || challenge != code.challenge)
        return refuse("invalid_grant");

    const qint64 now = m_clock->nowUtc().toSecsSinceEpoch();
    Json claims = {{"iss", issuer().toStdString()}, {"sub", "user-4711"}, {"aud", "tamsel"},
                   {"iat", now}, {"exp", now + 300}, {"nonce", knobs.nonce.value_or(code.nonce).toStdString()}};
    for (auto it = knobs.claimOverrides.begin(); it != knobs.claimOverrides.end(); ++it) {
        if (it->is_null())
            claims.erase(it.key());
        else
            claims[it.key()] = *it;
    }
    const QString access = knobs.accessToken.value_or(randomText(32));
    m_lastAccessToken = access;
    m_accessTokens.append(access);
    m_secrets.append(access);
    Json answer = {{"access_token", access.toStdString()}, {"token_type", "Bearer"}, {"expires_in", 300}};
    if (!knobs.omitIdToken) {
        const QString idToken = signIdToken(claims);
        m_secrets.append(idToken);
        answer["id_token"] = idToken.toStdString();
    }
    return LoopbackHttpServer::json(200, QByteArray::fromStdString(answer.dump()));
}

QString FakeIdentityProvider::signIdToken(const Json &claims) const
{
    const Keys &keys = Keys::get();
    const std::string payload = claims.dump();
    const QString alg = knobs.alg;
    if (alg == QLatin1String("none")) {
        Json header = {{"alg", "none"}, {"typ", "JWT"}};
        return QString::fromLatin1(b64(QByteArray::fromStdString(header.dump())) + '.'
                                   + b64(QByteArray::fromStdString(payload)) + '.');
    }
    cjose_jwk_t *key = keys.rsa;
    QString kid = QStringLiteral("rsa-1");
    cjose_jwk_t *owned = nullptr;
    if (alg == QLatin1String("ES256")) {
        key = keys.ec;
        kid = QStringLiteral("ec-1");
    } else if (alg == QLatin1String("PS256")) {
        key = keys.ps;
        kid = QStringLiteral("ps-1");
    } else if (alg == QLatin1String("HS256")) {
        // The classic confusion: the public key's text as an HMAC secret.
        const std::string secret = publicJwk(keys.rsa, "rsa-1", "RS256").dump();
        owned = cjose_jwk_create_oct_spec(reinterpret_cast<const uint8_t *>(secret.data()), secret.size(), nullptr);
        key = owned;
    }
    if (knobs.signWithStrangerKey)
        key = keys.stranger;
    cjose_header_t *header = cjose_header_new(nullptr);
    cjose_header_set(header, CJOSE_HDR_ALG, alg.toLatin1().constData(), nullptr);
    cjose_header_set(header, "typ", "JWT", nullptr);
    if (!knobs.omitKid)
        cjose_header_set(header, CJOSE_HDR_KID, knobs.kid.value_or(kid).toLatin1().constData(), nullptr);
    cjose_err error{};
    cjose_jws_t *jws = cjose_jws_sign(key, header, reinterpret_cast<const uint8_t *>(payload.data()), payload.size(), &error);
    cjose_header_release(header);
    if (owned)
        cjose_jwk_release(owned);
    if (!jws)
        throw std::runtime_error(std::string("fake provider: signing failed: ") + (error.message ? error.message : ""));
    const char *compact = nullptr;
    cjose_jws_export(jws, &compact, nullptr);
    const QString token = QString::fromLatin1(compact);
    cjose_jws_release(jws);
    return token;
}

LoopbackHttpServer::Reply FakeIdentityProvider::ticket(const RecordedRequest &request)
{
    const QByteArray authorization = request.header("Authorization");
    if (!authorization.startsWith("Bearer ") || !m_accessTokens.contains(QString::fromLatin1(authorization.mid(7))))
        return LoopbackHttpServer::json(401, R"({"error":"invalid_token"})");
    if (request.body != R"({"app_id":"tamsel"})")
        return LoopbackHttpServer::json(400, R"({"error":"invalid_request"})");
    if (knobs.ticketStall || knobs.ticketRaw) {
        LoopbackHttpServer::Reply reply;
        reply.stall = knobs.ticketStall;
        reply.raw = knobs.ticketRaw.value_or(QByteArray());
        return reply;
    }
    if (knobs.ticketBody)
        return LoopbackHttpServer::json(knobs.ticketStatus, *knobs.ticketBody);
    m_secrets.append(knobs.ticket);
    const Json body = {
        {"ticket", knobs.ticket.toStdString()},
        {"app_id", "tamsel"},
        {"expires_at", m_clock->nowUtc().addSecs(knobs.ticketExpiresInSeconds).toString(Qt::ISODate).toStdString()},
    };
    return LoopbackHttpServer::json(knobs.ticketStatus, QByteArray::fromStdString(body.dump()));
}

// ---- ScriptedBrowser

void ScriptedBrowser::install(ChannelRegistry &registry)
{
    QPointer<ScriptedBrowser> self(this);
    registry.setHandler(QString::fromLatin1(Channels::oidcBrowser),
                        [self](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
                            if (!self || method != QLatin1String("openAuthorizationPage"))
                                throw ChannelError(QStringLiteral("unknown-method"), method);
                            const QUrl url(arguments.toMap().value(QStringLiteral("url")).toString());
                            self->opened.append(url);
                            if (self->mode == Mode::Refuse)
                                co_return false;
                            if (self->mode == Mode::Follow)
                                self->follow(url); // the browser goes on by itself
                            else if (self->mode == Mode::SignIn)
                                self->signIn(url);
                            co_return true;
                        });
}

QCoro::Task<> ScriptedBrowser::follow(QUrl url)
{
    QPointer<ScriptedBrowser> self(this);
    HttpClient http;
    HttpRequest page;
    page.url = url;
    const HttpResponse provider = co_await http.send(page);
    if (!self)
        co_return;
    co_await sendCallback(QUrl(QString::fromUtf8(provider.header("Location"))));
}

QCoro::Task<> ScriptedBrowser::sendCallback(QUrl redirect)
{
    QPointer<ScriptedBrowser> self(this);
    if (editRedirect)
        redirect = editRedirect(redirect);
    HttpClient http;
    HttpRequest callback;
    callback.url = redirect;
    try {
        const HttpResponse answer = co_await http.send(callback);
        if (!self)
            co_return;
        self->callbackStatus = answer.status;
        self->callbackBody = answer.body;
    } catch (...) {
    }
    if (self)
        self->finished = true;
}

namespace {

QString decodeEntities(QString text)
{
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

QString attribute(const QString &tag, const QString &name)
{
    const QRegularExpression pattern(QStringLiteral("\\s%1\\s*=\\s*\"([^\"]*)\"").arg(name),
                                     QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(tag);
    return match.hasMatch() ? decodeEntities(match.captured(1)) : QString();
}

// The page's first form as a person would fill it in: hidden fields as they
// are, any login and password typed.
std::optional<std::pair<QString, QUrlQuery>> fillFirstForm(const QString &html, const QString &login)
{
    static const QRegularExpression formPattern(QStringLiteral("<form\\b([^>]*)>(.*?)</form>"),
                                                QRegularExpression::CaseInsensitiveOption
                                                    | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression inputPattern(QStringLiteral("<input\\b[^>]*>"),
                                                 QRegularExpression::CaseInsensitiveOption);
    const auto form = formPattern.match(html);
    if (!form.hasMatch() || attribute(form.captured(1), QStringLiteral("method")).toLower() != QLatin1String("post"))
        return std::nullopt;
    QUrlQuery fields;
    for (auto it = inputPattern.globalMatch(form.captured(2)); it.hasNext();) {
        const QString input = it.next().captured(0);
        const QString name = attribute(input, QStringLiteral("name"));
        const QString type = attribute(input, QStringLiteral("type")).toLower();
        if (name.isEmpty())
            continue;
        if (type == QLatin1String("password"))
            fields.addQueryItem(name, QStringLiteral("any-password"));
        else if (type == QLatin1String("hidden"))
            fields.addQueryItem(name, attribute(input, QStringLiteral("value")));
        else
            fields.addQueryItem(name, login);
    }
    return std::make_pair(attribute(form.captured(1), QStringLiteral("action")), fields);
}

} // namespace

QCoro::Task<> ScriptedBrowser::signIn(QUrl url)
{
    QPointer<ScriptedBrowser> self(this);
    const QUrl listener(QUrlQuery(url).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    HttpClient http;
    QNetworkCookieJar cookies;
    HttpRequest request;
    request.url = url;
    for (int step = 0; step < 16; ++step) {
        QByteArrayList sent;
        for (const QNetworkCookie &cookie : cookies.cookiesForUrl(request.url))
            sent.append(cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
        if (!sent.isEmpty())
            request.headers.append({QByteArray("Cookie"), sent.join("; ")});
        HttpResponse response;
        try {
            response = co_await http.send(request);
        } catch (...) {
            break;
        }
        if (!self)
            co_return;
        QList<QNetworkCookie> received;
        for (const auto &[name, value] : std::as_const(response.headers)) {
            if (name.compare("Set-Cookie", Qt::CaseInsensitive) == 0)
                received += QNetworkCookie::parseCookies(value);
        }
        cookies.setCookiesFromUrl(received, request.url);

        const QUrl here = request.url;
        request = HttpRequest{};
        if (response.status >= 300 && response.status < 400) {
            const QUrl next = here.resolved(QUrl(QString::fromUtf8(response.header("Location"))));
            if (next.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment) == listener) {
                co_await sendCallback(next);
                co_return;
            }
            request.url = next;
            continue;
        }
        const auto form = fillFirstForm(QString::fromUtf8(response.body), login);
        if (response.status != 200 || !form)
            break;
        request.method = "POST";
        request.url = here.resolved(QUrl(form->first));
        request.headers.append({QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded")});
        request.body = form->second.toString(QUrl::FullyEncoded).toUtf8();
        self->submittedForms.append(form->second);
    }
    if (self)
        self->finished = true;
}
