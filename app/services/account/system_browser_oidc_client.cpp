/*
 * Runs a desktop OpenID Connect sign-in with the authorization code flow and PKCE, and yields an
 * access token. authorize() checks the build settings and starts a numbered attempt; _run then
 * fetches the discovery document and the signing keys, and lets the user manager send the browser
 * out, redeem the code and verify the ID token. Requests go through a wrapper that accepts only
 * the issuer's origin. A newer attempt or a cancel raises the shared attempt number, which the
 * older run notices at its next check. Listener, manager and HTTP client are wound down after
 * success and failure alike.
 */
#include "services/account/system_browser_oidc_client.h"

#include "config/app_platform_config.h"
#include "config/build_config.h"
#include "services/account/account_exceptions.h"
#include "services/backend/nakama_exceptions.h"
#include "utils/deadline.h"
#include "utils/log.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace {

const QString kIncompatible = QStringLiteral("The account service returned incompatible sign-in settings.");
const QString kKeysUnavailable = QStringLiteral("Account signing keys are unavailable.");

// The 32 bytes are filled as eight 32-bit words from the system generator. Unpadded base64url
// turns them into 43 characters, which is also the shortest code verifier PKCE permits.
QString randomToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The PKCE challenge: the digest is taken over the verifier's ASCII text, not over the 32 random
// bytes behind it, because the server hashes the text it receives.
QString s256(const QString &verifier)
{
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Serves both the authorization query and the token request body. Names and values are
// percent-encoded, so a space becomes %20 and not "+": the scope goes out as openid%20profile.
QByteArray formEncode(const QList<std::pair<QString, QString>> &parameters)
{
    QByteArray out;
    for (const auto &[name, value] : parameters) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

// An absent member and one that is not a string both give none, so callers handle them alike.
std::optional<QString> stringMember(const Json &object, const char *name)
{
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return json_util::toQString(it->get<std::string>());
}

// The first match wins. An absent name and an empty value look the same here; hasParameter tells
// them apart.
QString valueOf(const QList<std::pair<QString, QString>> &parameters, const QString &name)
{
    for (const auto &[key, value] : parameters) {
        if (key == name)
            return value;
    }
    return {};
}

bool hasParameter(const QList<std::pair<QString, QString>> &parameters, const QString &name)
{
    for (const auto &[key, value] : parameters) {
        if (key == name)
            return true;
    }
    return false;
}

} // namespace

DesktopOidcSettings DesktopOidcSettings::fromBuild()
{
    // Only the issuer and the redirect come from the build; the other fields keep the defaults of
    // the type.
    DesktopOidcSettings settings;
    settings.issuer = QString::fromUtf8(BuildConfig::identityProviderOrigin);
    settings.redirectUri = AppPlatformConfig::redirectUriFor(TovelDistributionProfile::desktopSelfDistributed);
    return settings;
}

// ---- _OidcHttpClient

_OidcHttpClient::_OidcHttpClient(std::unique_ptr<HttpClient> inner, QUrl issuerOrigin, std::chrono::milliseconds limit)
    : m_inner(std::move(inner)), m_issuerOrigin(std::move(issuerOrigin)), m_limit(limit)
{
}

// Compares scheme, host and effective port, so an https URL without a port equals one with 443.
// The path and query of `url` are free, but user information or a fragment refuses it.
bool _OidcHttpClient::sameOrigin(const QUrl &url, const QUrl &origin)
{
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return false;
    auto defaultPort = [](const QUrl &u) { return u.scheme() == QLatin1String("https") ? 443 : 80; };
    return url.scheme() == origin.scheme() && url.host() == origin.host()
           && url.port(defaultPort(url)) == origin.port(defaultPort(origin)) && url.userInfo().isEmpty()
           && !url.hasFragment();
}

QCoro::Task<HttpResponse> _OidcHttpClient::send(HttpRequest request)
{
    // Checked on each request, so the discovery, key and token calls cannot leave the issuer's
    // origin whatever URL they were given.
    if (!sameOrigin(request.url, m_issuerOrigin))
        throw NakamaConfigurationException(QStringLiteral("Untrusted account endpoint."));
    if (!m_inner)
        throw OidcClientException(QStringLiteral("The account sign-in was closed."));
    // Overrides whatever the caller set, so each of the requests shares one time limit and a bound
    // of 131072 bytes (128 KiB).
    request.timeout = m_limit;
    request.maxResponseBytes = 131072;
    try {
        co_return co_await m_inner->send(std::move(request));
    } catch (const HttpError &error) {
        if (error.kind() == HttpError::Kind::TooLarge)
            throw NakamaProtocolException(QStringLiteral("Account response exceeds its bound."));
        throw;
    }
}

void _OidcHttpClient::close()
{
    // Releasing leaves `m_inner` null, so a second close does nothing and a later send() reports
    // that the sign-in was closed.
    if (m_inner)
        m_inner.release()->deleteLater(); // a reply of it may still be finishing
}

// ---- _DesktopOidcUserManager

_DesktopOidcUserManager::_DesktopOidcUserManager(std::shared_ptr<BoundedDesktopOidcCallback> callback,
                                                 NativeOidcConfiguration config, Json discovery,
                                                 std::shared_ptr<_OidcHttpClient> http, _NativeOidcKeyStore keyStore)
    : m_callback(std::move(callback)), m_config(std::move(config)), m_discovery(std::move(discovery)),
      m_http(std::move(http)), m_keyStore(std::move(keyStore))
{
}

QCoro::Task<> _DesktopOidcUserManager::initialize()
{
    // Everything the flow needs was read with the discovery document.
    co_return;
}

QCoro::Task<> _DesktopOidcUserManager::dispose()
{
    // Nothing of the flow outlives the attempt: the store was in memory.
    co_return;
}

// The comparison is on the exact text: a configured issuer with a trailing "/" does not match an
// answer without it. The answer must name its issuer, so one that comes from a different provider
// is turned away before its code is used.
void _DesktopOidcUserManager::_checkIssuer(const QList<std::pair<QString, QString>> &response) const
{
    if (!hasParameter(response, QStringLiteral("iss")) || valueOf(response, QStringLiteral("iss")) != m_config.issuer)
        throw NakamaProtocolException(QStringLiteral("The authorization response did not identify the expected issuer."));
}

// `request` is taken by reference, which holds because the caller awaits this task while the
// request sits in its own frame. The URL builder is handed on to the callback and so captures
// copies instead.
QCoro::Task<std::optional<QUrl>> _DesktopOidcUserManager::_authorize(const AuthorizationRequest &request)
{
    // The dereference relies on _run having refused a discovery document whose endpoints are
    // missing or not strings.
    const QUrl endpoint(*stringMember(m_discovery, "authorization_endpoint"), QUrl::StrictMode);
    const auto parameters = request.parameters;
    auto buildUrl = [endpoint, parameters](const QUrl &redirectUsed) {
        QList<std::pair<QString, QString>> query;
        // Keeps the parameters the endpoint already carries, apart from a redirect URI. An
        // endpoint query of "p=1&redirect_uri=x" contributes only p=1, followed by the request's
        // own list; a query that cannot be parsed contributes nothing.
        if (const auto existing = parseCallbackQuery(endpoint.query(QUrl::FullyEncoded).toLatin1())) {
            for (const auto &pair : *existing) {
                if (pair.first != QLatin1String("redirect_uri"))
                    query.append(pair);
            }
        }
        for (const auto &[name, value] : parameters) {
            // The redirect passed in by the callback replaces the configured one, so the provider
            // is told the address in use for this attempt.
            if (name == QLatin1String("redirect_uri"))
                query.append({name, redirectUsed.toString(QUrl::FullyEncoded)});
            else
                query.append({name, value});
        }
        QUrl url = endpoint;
        url.setQuery(QString::fromLatin1(formEncode(query)), QUrl::StrictMode);
        return url;
    };
    const QUrl issuer(*stringMember(m_discovery, "issuer"));
    co_return co_await m_callback->authorize(buildUrl, issuer, QUrl(request.redirectUri), request.state);
}

// Ends in one of four ways: a user, none with `_authorizationCancelled` set, none without it when
// the ID token is missing or refused, or an exception. _run relies on that flag to tell a
// cancelled sign-in from a failed one.
QCoro::Task<std::optional<OidcUser>> _DesktopOidcUserManager::loginAuthorizationCodeFlow()
{
    AuthorizationRequest request;
    // Three independent random values: the state ties the browser's answer to this request, the
    // nonce ties the ID token to it, and the verifier ties the code's redemption to it. Only the
    // hash of the verifier goes through the browser.
    request.state = randomToken();
    request.nonce = randomToken();
    request.codeVerifier = randomToken();
    request.redirectUri = m_config.redirectUri;
    request.parameters = {
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("client_id"), m_config.clientId},
        {QStringLiteral("redirect_uri"), m_config.redirectUri},
        {QStringLiteral("scope"), QStringLiteral("openid profile")},
        {QStringLiteral("state"), request.state},
        {QStringLiteral("nonce"), request.nonce},
        {QStringLiteral("code_challenge"), s256(request.codeVerifier)},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
        {QStringLiteral("prompt"), QStringLiteral("login")},
    };

    const std::optional<QUrl> callbackUri = co_await _authorize(request);
    if (!callbackUri) {
        _authorizationCancelled = true;
        co_return std::nullopt;
    }
    const auto response = parseCallbackQuery(callbackUri->query(QUrl::FullyEncoded).toLatin1());
    if (!response)
        throw OidcClientException(QStringLiteral("The account service sent an unreadable sign-in answer."));
    // Issuer and state are checked before the code is looked at, so an answer that belongs
    // elsewhere never reaches the token endpoint.
    _checkIssuer(*response);
    if (valueOf(*response, QStringLiteral("state")) != request.state)
        throw OidcClientException(QStringLiteral("The account service answered another sign-in."));
    const QString code = valueOf(*response, QStringLiteral("code"));
    // An error answer from the provider carries no code and ends here.
    if (code.isEmpty())
        throw OidcClientException(QStringLiteral("The account service refused the sign-in."));
    // The token endpoint compares this redirect URI with the one in the authorization request, so
    // it is taken from the callback that arrived, less its query. Setting a null query drops the
    // "?" as well.
    QUrl redirectUsed = *callbackUri;
    redirectUsed.setQuery(QString());

    HttpRequest tokenRequest;
    tokenRequest.method = "POST";
    tokenRequest.url = QUrl(*stringMember(m_discovery, "token_endpoint"), QUrl::StrictMode);
    tokenRequest.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}};
    tokenRequest.body = formEncode({
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("code"), code},
        {QStringLiteral("redirect_uri"), redirectUsed.toString(QUrl::FullyEncoded)},
        {QStringLiteral("client_id"), m_config.clientId},
        {QStringLiteral("code_verifier"), request.codeVerifier},
    });
    const HttpResponse answer = co_await m_http->send(std::move(tokenRequest));
    if (answer.status != 200) {
        qCDebug(lcAccount) << "token endpoint answered status" << answer.status;
        throw OidcClientException(QStringLiteral("The account service refused the sign-in."));
    }
    auto tokenResponse = json_util::tryParse(answer.body);
    if (!tokenResponse || !tokenResponse->is_object())
        throw OidcClientException(QStringLiteral("The account service sent an unreadable token answer."));

    const auto idToken = stringMember(*tokenResponse, "id_token");
    // A missing or refused ID token gives none, with the cause only in the debug log; _run turns
    // that into one general message.
    if (!idToken) {
        qCDebug(lcAccount) << "token answer without an ID token";
        co_return std::nullopt;
    }
    QString reason;
    auto claims = m_keyStore.verify(idToken->toUtf8(), &reason);
    if (!claims) {
        qCDebug(lcAccount) << "ID token refused:" << reason;
        co_return std::nullopt;
    }
    const auto nonce = stringMember(*claims, "nonce");
    // Checked here because the nonce exists only in this coroutine's frame. A correctly signed
    // token from another sign-in fails at this point.
    if (!nonce || *nonce != request.nonce) {
        qCDebug(lcAccount) << "ID token refused: nonce does not match";
        co_return std::nullopt;
    }
    co_return OidcUser{std::move(*claims), std::move(*tokenResponse)};
}

// ---- SystemBrowserOidcAuthorizationClient

SystemBrowserOidcAuthorizationClient::SystemBrowserOidcAuthorizationClient(DesktopOidcSettings settings,
                                                                           CallbackFactory createCallback,
                                                                           std::shared_ptr<Clock> clock,
                                                                           HttpFactory createHttp)
    : m_settings(std::move(settings)), m_createCallback(std::move(createCallback)), m_clock(std::move(clock)),
      m_createHttp(createHttp ? std::move(createHttp) : HttpFactory([] { return std::make_unique<HttpClient>(); }))
{
}

// Accepts the codes 33 to 126, "!" to "~". Space (32), delete (127) and line breaks fall outside,
// so an accepted token cannot split or end an HTTP header. An empty token is refused.
bool SystemBrowserOidcAuthorizationClient::isPrintableToken(const QString &token)
{
    if (token.isEmpty())
        return false;
    for (QChar c : token) {
        if (c.unicode() < 33 || c.unicode() > 126)
            return false;
    }
    return true;
}

// Throws when a newer authorize() or a cancel has raised the number. If attempt 1 is waiting and a
// second call makes it 2, the first run stops at its next check.
void SystemBrowserOidcAuthorizationClient::_checkAttempt(qint64 attempt) const
{
    if (_attempt != attempt)
        throw AccountSignInCancelledException();
}

QCoro::Task<std::optional<QString>> SystemBrowserOidcAuthorizationClient::authorize()
{
    auto alive = m_alive;
    // Raised before the wait below, so the older run is already outdated when it resumes. If yet
    // another call arrives during that wait, this one is outdated in turn and _checkAttempt ends
    // it.
    const qint64 attempt = ++_attempt;
    if (auto previous = _callback) {
        co_await previous->cancel();
        if (!*alive)
            throw AccountSignInCancelledException();
    }
    _checkAttempt(attempt);
    // The configured redirect must equal the enrolled one character for character, before any
    // callback is created or request sent.
    if (m_settings.redirectUri != m_settings.enrolledRedirectUri)
        throw NakamaConfigurationException(QStringLiteral("Desktop account sign-in is not enrolled."));

    auto callback = m_createCallback();
    _callback = callback;
    const NativeOidcConfiguration config{m_settings.issuer, m_settings.clientId, m_settings.redirectUri};

    // An origin, written bare or with "/" as many providers publish it; the
    // provider's answers are compared with it as it is written.
    const QUrl issuer(config.issuer, QUrl::StrictMode);
    // Only an https origin passes: with a path beyond "/", the discovery address resolved in _run
    // would silently lose that path.
    const bool issuerOk = issuer.isValid() && issuer.scheme() == QLatin1String("https") && !issuer.host().isEmpty()
                          && !issuer.hasQuery() && !issuer.hasFragment() && issuer.userInfo().isEmpty()
                          && (issuer.path().isEmpty() || issuer.path() == QLatin1String("/"));
    const QUrl redirect(config.redirectUri, QUrl::StrictMode);
    const bool redirectOk = redirect.isValid() && !redirect.scheme().isEmpty() && validDesktopOidcRedirect(redirect)
                            && !redirect.hasQuery() && !redirect.hasFragment();
    if (!issuerOk || !redirectOk)
        throw NakamaConfigurationException(QStringLiteral("The account sign-in build settings are invalid."));

    co_return co_await _run(attempt, callback, config);
}

// Parameters are taken by value because the coroutine outlives the call. After a wait the alive
// flag is read before any member, and the attempt number is checked before and after the manager's
// steps. Failures are stored, so the cleanup at the end runs on each path.
QCoro::Task<std::optional<QString>> SystemBrowserOidcAuthorizationClient::_run(
    qint64 attempt, std::shared_ptr<BoundedDesktopOidcCallback> callback, NativeOidcConfiguration config)
{
    auto alive = m_alive;
    const QUrl issuer(config.issuer);
    auto http = std::make_shared<_OidcHttpClient>(m_createHttp(), issuer, m_settings.requestLimit);
    // Copied up front, since the cleanup below still needs the limit when the client itself is
    // gone.
    const auto disposeLimit = m_settings.disposeLimit;
    auto clock = m_clock;
    std::shared_ptr<_DesktopOidcUserManager> manager;
    std::optional<QString> result;
    std::exception_ptr failure;

    try {
        HttpRequest discoveryRequest;
        // The absolute path replaces the issuer's own, so an issuer written bare or with "/" leads
        // to the same address.
        discoveryRequest.url = issuer.resolved(QUrl(QStringLiteral("/.well-known/openid-configuration")));
        discoveryRequest.headers = {{"Accept", "application/json"}};
        const HttpResponse discoveryAnswer = co_await http->send(std::move(discoveryRequest));
        if (!*alive)
            throw AccountSignInCancelledException();
        if (discoveryAnswer.status != 200) {
            qCDebug(lcAccount) << "discovery answered status" << discoveryAnswer.status;
            throw OidcClientException(QStringLiteral("The account service did not give its sign-in settings."));
        }
        const auto discovery = json_util::tryParse(discoveryAnswer.body);
        if (!discovery || !discovery->is_object())
            throw OidcClientException(QStringLiteral("The account service did not give its sign-in settings."));

        // Also establishes that the member is present and a string, which later dereferences of
        // these endpoints depend on.
        auto trusted = [&issuer, &discovery](const char *name) {
            const auto text = stringMember(*discovery, name);
            return text && _OidcHttpClient::sameOrigin(QUrl(*text, QUrl::StrictMode), issuer);
        };
        // Stays false when the list is absent or malformed, so a provider that does not announce
        // S256 is refused; there is no fallback to a plain challenge.
        bool s256Offered = false;
        if (const auto methods = discovery->find("code_challenge_methods_supported");
            methods != discovery->end() && methods->is_array()) {
            for (const Json &method : *methods)
                s256Offered = s256Offered || (method.is_string() && method.get<std::string>() == "S256");
        }
        // The issuer is compared as text, so a difference of only a trailing "/" refuses the
        // document.
        if (stringMember(*discovery, "issuer") != config.issuer || !trusted("authorization_endpoint")
            || !trusted("token_endpoint") || !trusted("jwks_uri") || !s256Offered) {
            qCDebug(lcAccount) << "discovery document refused";
            throw NakamaConfigurationException(kIncompatible);
        }

        HttpRequest keysRequest;
        keysRequest.url = QUrl(*stringMember(*discovery, "jwks_uri"), QUrl::StrictMode);
        keysRequest.headers = {{"Accept", "application/json"}};
        const HttpResponse keysAnswer = co_await http->send(std::move(keysRequest));
        if (!*alive)
            throw AccountSignInCancelledException();
        if (keysAnswer.status != 200)
            throw NakamaProtocolException(kKeysUnavailable);
        const auto keySet = json_util::tryParse(keysAnswer.body);
        if (!keySet || !keySet->is_object())
            throw OidcClientException(QStringLiteral("The account signing keys could not be read."));
        const auto keys = keySet->find("keys");
        // An empty key list could never verify an ID token, so it stops the sign-in before the
        // browser is opened.
        if (keys == keySet->end() || !keys->is_array() || keys->empty())
            throw NakamaProtocolException(kKeysUnavailable);
        _checkAttempt(attempt);

        // The manager shares this run's HTTP wrapper, so the token request falls under the same
        // origin check and limits.
        manager = std::make_shared<_DesktopOidcUserManager>(callback, config, *discovery, http,
                                                            _NativeOidcKeyStore(*keySet));
        co_await manager->initialize();
        if (!*alive)
            throw AccountSignInCancelledException();
        _checkAttempt(attempt);

        const auto user = co_await manager->loginAuthorizationCodeFlow();
        if (!*alive)
            throw AccountSignInCancelledException();
        _checkAttempt(attempt);

        if (!user) {
            // A cancelled authorization is no error: `result` stays none and is returned as such.
            // Any other missing user means the ID token was absent or refused.
            if (!manager->_authorizationCancelled)
                throw NakamaProtocolException(QStringLiteral("The account response did not establish a verified sign-in."));
        } else {
            // The signature and nonce were verified in the manager; this judges the claims
            // themselves against the current time and the configuration.
            if (!hasAdmittedNativeIdTokenClaims(user->idTokenClaims, clock->nowUtc(), config)) {
                qCDebug(lcAccount) << "ID token claims refused";
                throw NakamaProtocolException(QStringLiteral("The account response did not satisfy this app identity profile."));
            }
            const auto accessToken = stringMember(user->tokenResponse, "access_token");
            // It goes into a header next: printable ASCII without spaces only.
            if (!accessToken || !isPrintableToken(*accessToken))
                throw NakamaProtocolException(QStringLiteral("The account service did not return an access token."));
            result = *accessToken;
        }
    } catch (...) {
        // C++ does not allow co_await inside a handler, so the exception is kept here and rethrown
        // after the cleanup that has to wait.
        failure = std::current_exception();
    }

    // Runs after success too, and waits for the listener to close so that its port is free for the
    // next attempt.
    co_await callback->cancel();
    // A newer authorize() may have stored its own callback during the wait; only this run's own is
    // cleared.
    if (*alive && _callback == callback)
        _callback.reset();
    if (manager) {
        try {
            // A timeout here replaces both an earlier failure and a finished result, so even a
            // completed sign-in then ends in the cleanup error. Other errors from dispose are
            // dropped and leave the outcome as it was.
            co_await withDeadline(manager->dispose(), disposeLimit);
        } catch (const DeadlineExceeded &) {
            failure = std::make_exception_ptr(
                DesktopOidcCallbackException(QStringLiteral("Desktop sign-in cleanup timed out. Try again.")));
        } catch (...) {
        }
    }
    http->close();
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

QCoro::Task<> SystemBrowserOidcAuthorizationClient::cancelAuthorization()
{
    // Raising the number first stops a run that is still fetching settings or keys and has not
    // reached the browser. The local copy keeps the callback alive through the wait, as the run
    // clears `_callback` meanwhile.
    ++_attempt;
    if (auto callback = _callback)
        co_await callback->cancel();
}
