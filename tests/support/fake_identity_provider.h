#pragma once

#include "support/https_fake_server.h"
#include "support/test_certificate_authority.h"
#include "utils/clock.h"
#include "utils/json_util.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslServer>
#include <QSslSocket>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <optional>

// An OpenID Connect identity provider over TLS on 127.0.0.1 (certificate
// from the per-run test authority): discovery, a JWK set with keys made per
// run, an authorization endpoint that redirects straight back, a token
// endpoint that checks client id, redirect and the PKCE verifier, signed ID
// tokens, the sign-in ticket endpoint and the deletion page. Every request is
// recorded; the knobs below script the answers. Its tokens and tickets are
// stamped on the test's clock, the one the app checks them against.
class FakeIdentityProvider : public HttpsFakeServer {
    Q_OBJECT
public:
    enum class Authorization { Code, AccessDenied, ProviderError, WrongState, WrongIssuer };

    struct Knobs {
        // Applied to the discovery document before it is sent.
        std::function<void(Json &)> editDiscovery;
        int discoveryStatus = 200;
        int keysStatus = 200;
        std::optional<QByteArray> keysBody;
        Authorization authorization = Authorization::Code;
        // "RS256", "ES256", "PS256", "HS256" (the RSA public key as the
        // secret) or "none".
        QString alg = QStringLiteral("RS256");
        std::optional<QString> kid;       // the header's "kid"; default: the key's
        bool omitKid = false;
        bool signWithStrangerKey = false; // a key of the same kid that is not in the set
        Json claimOverrides = Json::object(); // merged into the claims; null removes
        std::optional<QString> nonce;     // default: the one of the authorization
        bool omitIdToken = false;
        std::optional<QString> accessToken;
        std::optional<int> tokenStatus;   // answer the token request with this status
        QByteArray tokenLocation;         // with tokenStatus 302
        int ticketStatus = 201;
        std::optional<QByteArray> ticketRaw; // the whole answer, as it is
        bool ticketStall = false;            // never answer
        std::optional<QByteArray> ticketBody;
        int ticketExpiresInSeconds = 60;
        QString ticket = QStringLiteral("tkt_0123456789abcdefghijklmnopqrstuvwxyzABCD");
        // The issuer is published as the origin followed by "/", as many
        // providers do; the endpoints stay where they are.
        bool issuerWithSlash = false;
    };

    explicit FakeIdentityProvider(std::shared_ptr<Clock> clock, QObject *parent = nullptr);

    Knobs knobs;

    QString issuer() const { return knobs.issuerWithSlash ? origin() + QLatin1Char('/') : origin(); }
    // What it handed out, so tests can look for it in logs.
    QStringList issuedSecrets() const { return m_secrets; }
    QString lastAccessToken() const { return m_lastAccessToken; }
    // An access token as if a sign-in had just issued it.
    QString issueAccessToken();
    // The public key set as served.
    Json keySet() const;

private:
    struct PendingCode {
        QString challenge;
        QString nonce;
        QString redirectUri;
        QString clientId;
    };
    void onRequest(QSslSocket *socket, const RecordedRequest &request) override;
    LoopbackHttpServer::Reply answerFor(const RecordedRequest &request);
    LoopbackHttpServer::Reply authorize(const RecordedRequest &request);
    LoopbackHttpServer::Reply token(const RecordedRequest &request);
    LoopbackHttpServer::Reply ticket(const RecordedRequest &request);
    QString signIdToken(const Json &claims) const;

    std::shared_ptr<Clock> m_clock;
    QHash<QString, PendingCode> m_codes;
    QStringList m_accessTokens;
    QStringList m_secrets;
    QString m_lastAccessToken;
};

// A browser for tests on the OIDC-browser channel: it follows the
// authorization URL to the provider and sends the redirect it gets to the
// loopback listener, as a person's browser would.
class ScriptedBrowser : public QObject {
    Q_OBJECT
public:
    enum class Mode {
        Follow,   // open the page and follow the redirect
        Nothing,  // say it opened, then never come back
        Refuse,   // say it could not open
        // Follow redirects with cookies and submit the provider's forms
        // (login, then consent) until it redirects to the listener.
        SignIn,
    };
    explicit ScriptedBrowser(QObject *parent = nullptr) : QObject(parent) {}

    Mode mode = Mode::Follow;
    // Runs with the loopback URL before it is requested; may change it.
    std::function<QUrl(QUrl)> editRedirect;

    // Register on `registry` at Channels::oidcBrowser.
    void install(class ChannelRegistry &registry);

    QList<QUrl> opened;
    int callbackStatus = 0;        // the loopback listener's answer
    QByteArray callbackBody;
    bool finished = false;
    // Mode::SignIn: what it typed into the login form, and every form sent.
    QString login = QStringLiteral("tamsel-tester");
    QList<QUrlQuery> submittedForms;

private:
    QCoro::Task<> follow(QUrl url);
    QCoro::Task<> signIn(QUrl url);
    QCoro::Task<> sendCallback(QUrl redirect);
};
