/*
 * Drives the desktop sign-in end to end against an in-process fake provider, with a scripted
 * browser answering on the message channel and a listener on a reserved loopback port. A test
 * builds a SignIn, bends one provider knob, browser mode or setting, and only then starts the
 * attempt, because the client is created from the settings as they stand at that moment. Control
 * runs from discovery through the key set and the browser to the token request, so a test can
 * prove where a refusal happened by looking at which later requests are absent. The last test
 * leaves the sign-in aside and exercises the HTTP wrapper directly.
 */
#include "services/account/system_browser_oidc_client.h"

#include "config/app_platform_config.h"
#include "message_channel.h"
#include "services/account/account_exceptions.h"
#include "services/backend/nakama_exceptions.h"
#include "support/fake_identity_provider.h"
#include "support/fixed_day_clock.h"
#include "support/reserved_loopback_port.h"
#include "support/task_wait.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

namespace {

// The three messages tell apart which stage refused: the signature, key, nonce or presence of the
// ID token, then its claims, then the discovery document. Comparing the text therefore also proves
// that the intended check fired and not a neighbouring one.
const QString kNotVerified = QStringLiteral("The account response did not establish a verified sign-in.");
const QString kProfile = QStringLiteral("The account response did not satisfy this app identity profile.");
const QString kIncompatible = QStringLiteral("The account service returned incompatible sign-in settings.");

// The app's sign-in against the fake provider, with a scripted browser on
// the OIDC-browser channel and the listener on a loopback port reserved for it.
struct SignIn {
    // A fixed day; the sign-in's own limits still run in real time.
    std::shared_ptr<Clock> clock = std::make_shared<FixedDayClock>();
    // Members are initialised in declaration order, so the clock has to stand above the provider.
    // Provider and client share this one clock, which keeps token times consistent with the
    // client's idea of now.
    FakeIdentityProvider idp{clock};
    ScriptedBrowser browser;
    std::shared_ptr<ChannelRegistry> channels = std::make_shared<ChannelRegistry>();
    ReservedLoopbackPort reserved;
    // Read from the reservation above it, so the two must keep this order.
    quint16 port = reserved.port();
    DesktopOidcSettings settings;
    // Declared last and so destroyed first, while the channels, browser, reservation and provider
    // that an attempt works with still exist.
    std::unique_ptr<SystemBrowserOidcAuthorizationClient> client;

    // Both redirect URIs get the same value because a sign-in whose redirect differs from the
    // enrolled one is refused before it starts. The port comes from the reservation, so the
    // address matches the listener that make() binds.
    SignIn()
    {
        browser.install(*channels);
        settings.issuer = idp.issuer();
        settings.redirectUri = settings.enrolledRedirectUri = QStringLiteral("http://127.0.0.1:%1/callback").arg(port);
    }
    // Builds a client from the current settings, so a test must change them before calling this,
    // run() or failure(). A second call destroys the previous client, and references returned
    // earlier dangle from then on.
    SystemBrowserOidcAuthorizationClient &make()
    {
        // Copying the members into locals lets the factory lambda own its shared pointers instead
        // of capturing this, so the registry and clock live as long as the factory does.
        auto channelsCopy = channels;
        auto bind = reserved.binder();
        auto clockCopy = clock;
        client = std::make_unique<SystemBrowserOidcAuthorizationClient>(
            settings, [channelsCopy, bind, clockCopy] { return createDesktopOidcCallback(channelsCopy, clockCopy, {}, bind); },
            clock);
        return *client;
    }
    // An empty result means the person declined at the provider; other unsuccessful endings arrive
    // as exceptions and pass through here.
    std::optional<QString> run() { return waitForTask(make().authorize()); }
    // Folds the three endings of an attempt into one string, so a table can list the expected
    // outcome as text: a marker for a token, a marker for an empty result, or the user message of
    // an AppError. An exception of another type is not caught and fails the test.
    QString failure()
    {
        try {
            const auto token = run();
            return token ? QStringLiteral("<token>") : QStringLiteral("<none>");
        } catch (const AppError &error) {
            return error.userMessage();
        }
    }
    bool listening() const { return reserved.listenerOpen(); }
};

} // namespace

// A fresh SignIn per algorithm keeps request records, browser state and port separate, so one pass
// cannot satisfy the checks of the next.
TEST(SystemBrowserOidcAuthorizationClient, SignsInWithEachAllowedAlgorithm)
{
    for (const char *alg : {"RS256", "ES256", "PS256"}) {
        SignIn signIn;
        signIn.idp.knobs.alg = QString::fromLatin1(alg);
        const auto token = signIn.run();
        ASSERT_TRUE(token) << alg;
        EXPECT_EQ(*token, signIn.idp.lastAccessToken()) << alg;
        // The browser reads the page on its own schedule; the sign-in does
        // not wait for it, so neither can this look.
        ASSERT_TRUE(spinUntil([&] { return signIn.browser.finished; })) << alg;
        EXPECT_EQ(signIn.browser.callbackStatus, 200) << alg;
        EXPECT_TRUE(signIn.browser.callbackBody.contains("Return to Tamsel to finish signing in.")) << alg;
        // A finished sign-in must have closed its listener, otherwise the port would stay occupied
        // after the code was delivered.
        EXPECT_FALSE(signIn.listening()) << alg;
    }
}

TEST(SystemBrowserOidcAuthorizationClient, SendsTheCodeFlowWithPkce)
{
    SignIn signIn;
    ASSERT_TRUE(signIn.run());
    ASSERT_EQ(signIn.browser.opened.size(), 1);
    const QUrlQuery authorization(signIn.browser.opened.first());
    // Full decoding turns percent escapes back into plain characters, so the redirect URI compares
    // as ordinary text. QUrlQuery does not read a plus sign as a space, so the scope check also
    // requires its space to be sent as %20.
    auto item = [&](const char *name) { return authorization.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded); };
    EXPECT_EQ(signIn.browser.opened.first().adjusted(QUrl::RemoveQuery), signIn.idp.url(QStringLiteral("/authorize")));
    EXPECT_EQ(item("response_type"), QStringLiteral("code"));
    EXPECT_EQ(item("client_id"), QStringLiteral("tamsel"));
    EXPECT_EQ(item("redirect_uri"), signIn.settings.redirectUri);
    EXPECT_EQ(item("scope"), QStringLiteral("openid profile"));
    EXPECT_EQ(item("prompt"), QStringLiteral("login"));
    EXPECT_EQ(item("code_challenge_method"), QStringLiteral("S256"));
    // An S256 challenge is a SHA-256 digest in unpadded base64url: 32 bytes are 256 bits, and at 6
    // bits per character that takes 43 characters. State and nonce have to be at least as long.
    EXPECT_EQ(item("code_challenge").size(), 43);
    EXPECT_GE(item("state").size(), 43);
    EXPECT_GE(item("nonce").size(), 43);

    const auto tokens = signIn.idp.requestsTo(QStringLiteral("/token"));
    // An authorization code is good for one exchange, so a second token request would be an error
    // even if the sign-in succeeded. The redirect URI in the form must repeat the one sent to the
    // authorization page.
    ASSERT_EQ(tokens.size(), 1);
    const QUrlQuery form(QString::fromUtf8(tokens.first().body));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("grant_type")), QStringLiteral("authorization_code"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded), signIn.settings.redirectUri);
    // One discovery and one key set per attempt, all on the provider.
    EXPECT_EQ(signIn.idp.requestsTo(QStringLiteral("/.well-known/openid-configuration")).size(), 1);
    EXPECT_EQ(signIn.idp.requestsTo(QStringLiteral("/jwks")).size(), 1);
}

TEST(SystemBrowserOidcAuthorizationClient, NoSecretReachesALogLine)
{
    // Static because a Qt message handler is a plain function pointer, and a lambda that converts
    // to one cannot capture a local. Clearing it drops lines left by an earlier run in the same
    // process.
    static QStringList lines;
    lines.clear();
    const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
        lines.append(message);
    });
    SignIn signIn;
    // Enables all levels of the app's categories, so debug lines are searched for secrets too and
    // not just warnings.
    QLoggingCategory::setFilterRules(QStringLiteral("tamsel.*=true"));
    const auto token = signIn.run();
    signIn.idp.knobs.nonce = QStringLiteral("wrong"); // a refusal logs its reason too
    SignIn refused;
    refused.idp.knobs.nonce = QStringLiteral("wrong");
    EXPECT_EQ(refused.failure(), kNotVerified);
    // The handler is process-wide, so it is put back before the first ASSERT, which would return
    // from the test at once and leave it installed.
    qInstallMessageHandler(previous);
    ASSERT_TRUE(token);
    EXPECT_FALSE(lines.isEmpty()); // the refusal was logged, without its token
    // Secrets of both attempts are gathered because the captured lines mix the successful sign-in
    // with the refused one.
    QStringList secrets = signIn.idp.issuedSecrets() + refused.idp.issuedSecrets();
    for (const QString &line : std::as_const(lines)) {
        for (const QString &secret : std::as_const(secrets))
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    }
}

// Each case spoils one property of an otherwise usable discovery document. Origins are compared
// strictly: with the provider on port p, the same host on p + 1 is refused, and so is localhost on
// p although it reaches the same machine as 127.0.0.1.
TEST(SystemBrowserOidcAuthorizationClient, DiscoveryOffTheOriginIsRefused)
{
    const struct {
        const char *name;
        std::function<void(Json &, const QString &issuer, quint16 port)> edit;
    } cases[] = {
        {"token endpoint on another port", [](Json &d, const QString &, quint16 p) { d["token_endpoint"] = QStringLiteral("https://127.0.0.1:%1/token").arg(p + 1).toStdString(); }},
        {"token endpoint on another host", [](Json &d, const QString &, quint16 p) { d["token_endpoint"] = QStringLiteral("https://localhost:%1/token").arg(p).toStdString(); }},
        {"authorization endpoint over http", [](Json &d, const QString &, quint16 p) { d["authorization_endpoint"] = QStringLiteral("http://127.0.0.1:%1/authorize").arg(p).toStdString(); }},
        {"key set with user information", [](Json &d, const QString &, quint16 p) { d["jwks_uri"] = QStringLiteral("https://u@127.0.0.1:%1/jwks").arg(p).toStdString(); }},
        {"key set with a fragment", [](Json &d, const QString &i, quint16) { d["jwks_uri"] = (i + "/jwks#k").toStdString(); }},
        {"no token endpoint", [](Json &d, const QString &, quint16) { d.erase("token_endpoint"); }},
        {"issuer with a trailing slash", [](Json &d, const QString &i, quint16) { d["issuer"] = (i + "/").toStdString(); }},
        {"only plain", [](Json &d, const QString &, quint16) { d["code_challenge_methods_supported"] = {"plain"}; }},
        {"no challenge methods", [](Json &d, const QString &, quint16) { d.erase("code_challenge_methods_supported"); }},
    };
    for (const auto &c : cases) {
        SignIn signIn;
        const QString issuer = signIn.idp.issuer();
        const quint16 port = signIn.idp.port();
        // The lambda holds references to the case, issuer and port, which is sound because the
        // attempt ends within this loop pass. Issuer and port are read beforehand so that edits
        // build on the unaltered values.
        signIn.idp.knobs.editDiscovery = [&](Json &d) { c.edit(d, issuer, port); };
        EXPECT_EQ(signIn.failure(), kIncompatible) << c.name;
        // The refusal has to come before anything from the document is used: no key set is fetched
        // and no browser page is opened.
        EXPECT_TRUE(signIn.idp.requestsTo(QStringLiteral("/jwks")).isEmpty()) << c.name;
        EXPECT_TRUE(signIn.browser.opened.isEmpty()) << c.name;
    }
}

// The four combinations show that a trailing slash is neither added nor stripped for the
// comparison. Two slashes or none match, while a slash on one side is a mismatch even though both
// name the same origin.
TEST(SystemBrowserOidcAuthorizationClient, IssuerWithOrWithoutATrailingSlashIsComparedAsText)
{
    const struct {
        const char *name;
        bool configuredWithSlash;
        bool publishedWithSlash;
        QString outcome;
    } cases[] = {
        {"both bare", false, false, QStringLiteral("<token>")},
        {"both with a slash", true, true, QStringLiteral("<token>")},
        {"configured with a slash, published bare", true, false, kIncompatible},
        {"configured bare, published with a slash", false, true, kIncompatible},
    };
    for (const auto &c : cases) {
        SignIn signIn;
        signIn.idp.knobs.issuerWithSlash = c.publishedWithSlash;
        signIn.settings.issuer = signIn.idp.origin() + (c.configuredWithSlash ? QStringLiteral("/") : QString());
        EXPECT_EQ(signIn.failure(), c.outcome) << c.name;
        // The discovery document is at the same place either way.
        EXPECT_EQ(signIn.idp.requestsTo(QStringLiteral("/.well-known/openid-configuration")).size(), 1) << c.name;
    }
}

// Keys are fetched before the browser opens, so nobody is asked to log in when the resulting token
// could not be checked. A failed request and an empty list share one message, while a body of the
// wrong JSON shape has its own.
TEST(SystemBrowserOidcAuthorizationClient, KeySetMustBeThere)
{
    const struct {
        const char *name;
        int status;
        std::optional<QByteArray> body;
        QString outcome;
    } cases[] = {
        {"status 404", 404, std::nullopt, QStringLiteral("Account signing keys are unavailable.")},
        {"no keys", 200, QByteArray(R"({"keys":[]})"), QStringLiteral("Account signing keys are unavailable.")},
        {"not an object", 200, QByteArray("[]"), QStringLiteral("The account signing keys could not be read.")},
    };
    for (const auto &c : cases) {
        SignIn signIn;
        signIn.idp.knobs.keysStatus = c.status;
        signIn.idp.knobs.keysBody = c.body;
        EXPECT_EQ(signIn.failure(), c.outcome) << c.name;
        EXPECT_TRUE(signIn.browser.opened.isEmpty()) << c.name;
    }
}

// The code exchange works in these cases and the returned tokens are at fault. Trouble with
// signature, algorithm, key, nonce or a missing ID token gives the first message, and well-signed
// tokens with bad claims give the profile one. The expired case keeps exp after iat, 780 s apart,
// so that its end 120 s ago is what fails.
TEST(SystemBrowserOidcAuthorizationClient, IdTokensThatMustNotPass)
{
    // The day the sign-in's clock starts on.
    const qint64 now = FixedDayClock().nowUtc().toSecsSinceEpoch();
    const struct {
        const char *name;
        std::function<void(FakeIdentityProvider::Knobs &)> script;
        QString outcome;
    } cases[] = {
        {"signed by a key not in the set", [](auto &k) { k.signWithStrangerKey = true; }, kNotVerified},
        {"HS256 with the public key as secret", [](auto &k) { k.alg = QStringLiteral("HS256"); }, kNotVerified},
        {"alg none", [](auto &k) { k.alg = QStringLiteral("none"); }, kNotVerified},
        {"kid of another key type", [](auto &k) { k.kid = QStringLiteral("ec-1"); }, kNotVerified},
        {"unknown kid", [](auto &k) { k.kid = QStringLiteral("nobody"); }, kNotVerified},
        {"wrong nonce", [](auto &k) { k.nonce = QStringLiteral("another-nonce"); }, kNotVerified},
        {"no ID token", [](auto &k) { k.omitIdToken = true; }, kNotVerified},
        {"expired", [now](auto &k) { k.claimOverrides = {{"iat", now - 900}, {"exp", now - 120}}; }, kProfile},
        {"other audience", [](auto &k) { k.claimOverrides = {{"aud", "other"}}; }, kProfile},
        {"other issuer", [](auto &k) { k.claimOverrides = {{"iss", "https://idp.invalid"}}; }, kProfile},
        {"access token with a space", [](auto &k) { k.accessToken = QStringLiteral("a b"); },
         QStringLiteral("The account service did not return an access token.")},
        {"empty access token", [](auto &k) { k.accessToken = QString(); },
         QStringLiteral("The account service did not return an access token.")},
    };
    for (const auto &c : cases) {
        SignIn signIn;
        c.script(signIn.idp.knobs);
        EXPECT_EQ(signIn.failure(), c.outcome) << c.name;
        // The listener must be gone after a refusal as well, not just after success.
        EXPECT_FALSE(signIn.listening()) << c.name;
    }
}

// Denying access is a normal choice and yields an empty result, while a provider error or a
// callback with the wrong state or issuer throws. In none of these cases may a token request
// follow, since no acceptable code was received.
TEST(SystemBrowserOidcAuthorizationClient, BrowserOutcomes)
{
    const struct {
        const char *name;
        FakeIdentityProvider::Authorization authorization;
        QString outcome;
    } cases[] = {
        {"access denied", FakeIdentityProvider::Authorization::AccessDenied, QStringLiteral("<none>")},
        {"provider error", FakeIdentityProvider::Authorization::ProviderError,
         QStringLiteral("The account provider could not complete sign-in. Try again.")},
        {"wrong state", FakeIdentityProvider::Authorization::WrongState, QStringLiteral("Desktop callback was refused.")},
        {"wrong issuer", FakeIdentityProvider::Authorization::WrongIssuer, QStringLiteral("Desktop callback was refused.")},
    };
    for (const auto &c : cases) {
        SignIn signIn;
        signIn.idp.knobs.authorization = c.authorization;
        EXPECT_EQ(signIn.failure(), c.outcome) << c.name;
        EXPECT_TRUE(signIn.idp.requestsTo(QStringLiteral("/token")).isEmpty()) << c.name;
    }
    // Here the browser itself declines to open, so the attempt fails at once instead of waiting
    // for a callback that cannot come.
    SignIn refused;
    refused.browser.mode = ScriptedBrowser::Mode::Refuse;
    EXPECT_EQ(refused.failure(), QStringLiteral("The sign-in browser did not open."));
}

// The token request carries the authorization code, so a redirect must not pass it on. The target
// lies on the provider's own origin, which shows that the redirect is refused as such and not
// because it leads elsewhere.
TEST(SystemBrowserOidcAuthorizationClient, TokenEndpointRedirectIsNotFollowed)
{
    SignIn signIn;
    signIn.idp.knobs.tokenStatus = 302;
    signIn.idp.knobs.tokenLocation = signIn.idp.url(QStringLiteral("/elsewhere")).toString().toUtf8();
    EXPECT_EQ(signIn.failure(), QStringLiteral("The account service refused the sign-in."));
    EXPECT_TRUE(signIn.idp.requestsTo(QStringLiteral("/elsewhere")).isEmpty());
}

TEST(SystemBrowserOidcAuthorizationClient, BuildSettingsAreChecked)
{
    {
        // The reserved port makes the redirect URI differ from this enrolled one, and that
        // mismatch alone stops the sign-in.
        SignIn signIn;
        signIn.settings.enrolledRedirectUri = QStringLiteral("http://127.0.0.1:17745/callback");
        EXPECT_EQ(signIn.failure(), QStringLiteral("Desktop account sign-in is not enrolled."));
    }
    // An issuer may be an https origin, bare or with a single slash. These break that one way
    // each: plain http, a doubled slash, a path with and without a final slash, a query, a
    // fragment, user information, and nothing at all.
    for (const QString &issuer : {QStringLiteral("http://127.0.0.1:1"), QStringLiteral("https://idp.example//"),
                                  QStringLiteral("https://idp.example/base"), QStringLiteral("https://idp.example/base/"),
                                  QStringLiteral("https://idp.example?x=1"), QStringLiteral("https://idp.example/#f"),
                                  QStringLiteral("https://u@idp.example/"), QString()}) {
        SignIn signIn;
        signIn.settings.issuer = issuer;
        EXPECT_EQ(signIn.failure(), QStringLiteral("The account sign-in build settings are invalid.")) << issuer.toStdString();
        EXPECT_TRUE(signIn.idp.requests().isEmpty());
    }
    // Ties the redirect URI built into the client to the one the platform configuration gives for
    // this distribution profile, so changing one without the other fails here.
    EXPECT_EQ(DesktopOidcSettings::fromBuild().redirectUri,
              AppPlatformConfig::redirectUriFor(TovelDistributionProfile::desktopSelfDistributed));
}

// The browser opens but never calls back, which holds the attempt at its longest wait.
// completeFrom starts it without blocking, leaving the test free to cancel and then collect the
// outcome.
TEST(SystemBrowserOidcAuthorizationClient, CancelDuringTheBrowserStep)
{
    SignIn signIn;
    signIn.browser.mode = ScriptedBrowser::Mode::Nothing;
    auto &client = signIn.make();
    Completion<std::optional<QString>> outcome;
    completeFrom(client.authorize(), outcome);
    // Cancelling before the page has opened would test an earlier stage, so the test waits for
    // this first.
    ASSERT_TRUE(spinUntil([&] { return !signIn.browser.opened.isEmpty(); }));
    EXPECT_TRUE(signIn.listening());
    waitForTask(client.cancelAuthorization());
    try {
        waitForTask(outcome.wait());
        // Reached only if the cancelled attempt returned normally, with or without a token; it
        // records a failure without leaving the test, so the listener is still checked below.
        ADD_FAILURE() << "the attempt went on";
    } catch (const AccountSignInCancelledException &error) {
        EXPECT_EQ(error.userMessage(), QStringLiteral("Sign-in was canceled."));
    }
    EXPECT_FALSE(signIn.listening());
}

// Both attempts run on one client. The second must complete with a token and the first must end as
// cancelled, not hang or share the result.
TEST(SystemBrowserOidcAuthorizationClient, NewAttemptSupersedesTheRunningOne)
{
    SignIn signIn;
    signIn.browser.mode = ScriptedBrowser::Mode::Nothing;
    auto &client = signIn.make();
    Completion<std::optional<QString>> first;
    completeFrom(client.authorize(), first);
    ASSERT_TRUE(spinUntil([&] { return !signIn.browser.opened.isEmpty(); }));
    // Switched only after the first page has opened, so the first attempt stays unanswered and the
    // second one is followed through to its callback.
    signIn.browser.mode = ScriptedBrowser::Mode::Follow;
    const auto token = waitForTask(client.authorize());
    EXPECT_TRUE(token);
    EXPECT_THROW(waitForTask(first.wait()), AccountSignInCancelledException);
}

// The wrapper is bound to the issuer's origin and caps the response size. The address on port + 1
// keeps scheme and host, so the port alone makes it foreign.
TEST(OidcHttpClient, StaysOnTheOriginAndBoundsTheBody)
{
    FakeIdentityProvider idp(std::make_shared<FakeClock>());
    _OidcHttpClient http(std::make_unique<HttpClient>(), QUrl(idp.issuer()), std::chrono::milliseconds(15000));
    HttpRequest away;
    away.url = QUrl(QStringLiteral("https://127.0.0.1:%1/jwks").arg(idp.port() + 1));
    try {
        waitForTask(http.send(away));
        ADD_FAILURE() << "sent off the origin";
    } catch (const NakamaConfigurationException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Untrusted account endpoint."));
    }
    // The cap is 131072 bytes, or 128 × 1024. One byte more is refused and exactly that many,
    // further down, are still returned whole. Spaces suffice as content because this layer does
    // not parse the body.
    idp.knobs.keysBody = QByteArray(131073, ' ');
    HttpRequest big;
    big.url = idp.url(QStringLiteral("/jwks"));
    try {
        waitForTask(http.send(big));
        ADD_FAILURE() << "an oversized body was read";
    } catch (const NakamaProtocolException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Account response exceeds its bound."));
    }
    idp.knobs.keysBody = QByteArray(131072, ' ');
    EXPECT_EQ(waitForTask(http.send(big)).body.size(), 131072);
}
