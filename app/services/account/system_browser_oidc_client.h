#pragma once

#include "services/account/desktop_oidc_callback_io.h"
#include "services/account/native_oidc_key_store.h"
#include "services/account/verified_id_token_claims.h"
#include "services/network/http_client.h"
#include "utils/clock.h"
#include "utils/json_util.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// What the desktop sign-in is built with. fromBuild() gives the shipped
// values; tests put in their own provider and loopback port.
struct DesktopOidcSettings {
    QString issuer;        // the identity provider's origin, bare or ending in "/"
    QString clientId = QStringLiteral("tamsel");
    QString enrolledRedirectUri = QStringLiteral("http://127.0.0.1:17745/callback");
    QString redirectUri;   // the build's redirect URI
    std::chrono::milliseconds requestLimit{15000};
    std::chrono::milliseconds disposeLimit{2000};

    static DesktopOidcSettings fromBuild();
};

// Every request of the sign-in goes through here: same scheme, host and port
// as the provider's origin, no redirects followed, bodies bounded to 128 KiB,
// 15 seconds per exchange.
class _OidcHttpClient {
public:
    _OidcHttpClient(std::unique_ptr<HttpClient> inner, QUrl issuerOrigin, std::chrono::milliseconds limit);
    QCoro::Task<HttpResponse> send(HttpRequest request);
    void close();

    static bool sameOrigin(const QUrl &url, const QUrl &origin);

private:
    std::unique_ptr<HttpClient> m_inner;
    QUrl m_issuerOrigin;
    std::chrono::milliseconds m_limit;
};

struct OidcUser {
    Json idTokenClaims;
    Json tokenResponse;
};

// The authorization-code flow with PKCE (S256), a fresh state and nonce, the
// browser step through the loopback callback, the code exchange and the ID
// token's verification against this attempt's key set.
class _DesktopOidcUserManager {
public:
    _DesktopOidcUserManager(std::shared_ptr<BoundedDesktopOidcCallback> callback, NativeOidcConfiguration config,
                            Json discovery, std::shared_ptr<_OidcHttpClient> http, _NativeOidcKeyStore keyStore);

    QCoro::Task<> initialize();
    // The signed-in user, or none when the browser step ended without an
    // answer (then _authorizationCancelled is set) or no verified ID token
    // came back.
    QCoro::Task<std::optional<OidcUser>> loginAuthorizationCodeFlow();
    QCoro::Task<> dispose();

    bool _authorizationCancelled = false;

private:
    struct AuthorizationRequest {
        QList<std::pair<QString, QString>> parameters;
        QString state;
        QString nonce;
        QString codeVerifier;
        QString redirectUri;
    };
    QCoro::Task<std::optional<QUrl>> _authorize(const AuthorizationRequest &request);
    void _checkIssuer(const QList<std::pair<QString, QString>> &response) const;

    std::shared_ptr<BoundedDesktopOidcCallback> m_callback;
    NativeOidcConfiguration m_config;
    Json m_discovery;
    std::shared_ptr<_OidcHttpClient> m_http;
    _NativeOidcKeyStore m_keyStore;
};

// Signs the user in at the identity provider in the system browser and
// gives the provider's access token. One attempt at a time: a newer
// authorize or cancelAuthorization makes the running one fail with
// AccountSignInCancelledException.
class SystemBrowserOidcAuthorizationClient {
public:
    using CallbackFactory = std::function<std::shared_ptr<BoundedDesktopOidcCallback>()>;
    using HttpFactory = std::function<std::unique_ptr<HttpClient>()>;

    SystemBrowserOidcAuthorizationClient(DesktopOidcSettings settings, CallbackFactory createCallback,
                                         std::shared_ptr<Clock> clock, HttpFactory createHttp = {});

    // The access token, or none when the user cancelled or refused.
    QCoro::Task<std::optional<QString>> authorize();
    QCoro::Task<> cancelAuthorization();

    static bool isPrintableToken(const QString &token);

private:
    QCoro::Task<std::optional<QString>> _run(qint64 attempt, std::shared_ptr<BoundedDesktopOidcCallback> callback,
                                             NativeOidcConfiguration config);
    void _checkAttempt(qint64 attempt) const;

    std::shared_ptr<BoundedDesktopOidcCallback> _callback;
    qint64 _attempt = 0;

    DesktopOidcSettings m_settings;
    CallbackFactory m_createCallback;
    std::shared_ptr<Clock> m_clock;
    HttpFactory m_createHttp;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

public:
    ~SystemBrowserOidcAuthorizationClient() { *m_alive = false; }
};
