#include "services/account/system_browser_oidc_client.h"

#include "message_channel.h"
#include "services/network/http_client.h"
#include "support/fake_identity_provider.h"
#include "support/fixed_day_clock.h"
#include "support/reserved_loopback_port.h"
#include "support/task_wait.h"
#include "support/test_certificate_authority.h"
#include "utils/json_util.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The certified `oidc-provider` (npm, pinned by oidc_provider/package-lock.json,
// installed into the build tree at build time) on a loopback port, serving
// TLS with a certificate of the per-run test authority.
class OidcProviderProcess {
public:
    OidcProviderProcess(const QString &redirectUri, bool issuerWithSlash)
    {
        const QString script = qEnvironmentVariable("TAMSEL_BUILD_DIR") + QStringLiteral("/tests/oidc-provider/provider.mjs");
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        if (node.isEmpty() || !QFile::exists(script)) {
            m_problem = QStringLiteral("node or %1 is missing: run scripts/install-deps, then build again").arg(script);
            return;
        }
        const auto issued = TestCertificateAuthority::shared().issueForLoopback();
        const QString cert = m_dir.filePath(QStringLiteral("cert.pem"));
        const QString key = m_dir.filePath(QStringLiteral("key.pem"));
        if (!m_dir.isValid() || !writeFile(cert, issued.certificatePem) || !writeFile(key, issued.keyPem)) {
            m_problem = QStringLiteral("cannot write the provider's certificate");
            return;
        }
        m_process.setProgram(node);
        QStringList arguments{script, cert, key, redirectUri};
        if (issuerWithSlash)
            arguments.append(QStringLiteral("slash"));
        m_process.setArguments(arguments);
        m_process.start();
        // It prints "issuer <issuer>" once it answers.
        QByteArray out;
        while (!out.contains('\n') && m_process.waitForReadyRead(30000))
            out += m_process.readAllStandardOutput();
        const QByteArray line = out.left(out.indexOf('\n')).trimmed();
        const QUrl issuer(QString::fromUtf8(line.mid(7)), QUrl::StrictMode);
        if (!line.startsWith("issuer ") || !issuer.isValid() || issuer.port() <= 0) {
            m_problem = QStringLiteral("the provider did not start: %1").arg(QString::fromUtf8(m_process.readAllStandardError()));
            return;
        }
        m_issuer = QString::fromUtf8(line.mid(7));
        m_origin = issuer.adjusted(QUrl::RemovePath).toString();
    }
    ~OidcProviderProcess()
    {
        m_process.closeWriteChannel(); // it exits when its stdin closes
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QString problem() const { return m_problem; }
    QString issuer() const { return m_issuer; }
    QString origin() const { return m_origin; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_problem;
    QString m_issuer;
    QString m_origin;
};

} // namespace

namespace {

// One sign-in at the real provider, through its own login and consent pages.
void signInAt(bool issuerWithSlash)
{
    TestCertificateAuthority::shared().trustByDefault();
    const ReservedLoopbackPort reserved;
    const quint16 port = reserved.port();
    const QString redirectUri = QStringLiteral("http://127.0.0.1:%1/callback").arg(port);
    OidcProviderProcess provider(redirectUri, issuerWithSlash);
    ASSERT_TRUE(provider.problem().isEmpty()) << provider.problem().toStdString();
    ASSERT_EQ(provider.issuer().endsWith(QLatin1Char('/')), issuerWithSlash);

    auto channels = std::make_shared<ChannelRegistry>();
    ScriptedBrowser browser;
    browser.mode = ScriptedBrowser::Mode::SignIn;
    browser.install(*channels);
    DesktopOidcSettings settings;
    settings.issuer = provider.issuer();
    settings.redirectUri = settings.enrolledRedirectUri = redirectUri;
    // The provider stamps its ID token with the real time and the client
    // checks it against its clock, so that one is the system's; the
    // listener's clock only bounds the wait for the browser.
    SystemBrowserOidcAuthorizationClient client(
        settings,
        [channels, bind = reserved.binder()] {
            return createDesktopOidcCallback(channels, std::make_shared<FixedDayClock>(), {}, bind);
        },
        Clock::system());

    const auto accessToken = waitForTask(client.authorize(), 60000);
    ASSERT_TRUE(accessToken);
    EXPECT_FALSE(accessToken->isEmpty());

    // The provider's own login and consent pages were gone through, in order.
    ASSERT_EQ(browser.submittedForms.size(), 2);
    EXPECT_EQ(browser.submittedForms[0].queryItemValue(QStringLiteral("prompt")), QStringLiteral("login"));
    EXPECT_EQ(browser.submittedForms[1].queryItemValue(QStringLiteral("prompt")), QStringLiteral("consent"));
    ASSERT_TRUE(spinUntil([&] { return browser.finished; })); // it reads the page on its own schedule
    EXPECT_EQ(browser.callbackStatus, 200);
    EXPECT_TRUE(browser.callbackBody.contains("Return to Tamsel to finish signing in."));

    // The token the client returned is one the provider honours, for the
    // person who signed in.
    HttpClient http;
    HttpRequest userinfo;
    userinfo.url = QUrl(provider.origin() + QStringLiteral("/me"));
    userinfo.headers.append({QByteArray("Authorization"), "Bearer " + accessToken->toLatin1()});
    const HttpResponse me = waitForTask(http.send(userinfo));
    ASSERT_EQ(me.status, 200) << me.body.toStdString();
    const auto claims = json_util::tryParse(me.body);
    ASSERT_TRUE(claims && claims->is_object());
    EXPECT_EQ(claims->value("sub", std::string()), browser.login.toStdString());
}

} // namespace

TEST(OidcProviderInterop, SignsInThroughLoginAndConsentWithPkce)
{
    signInAt(false);
}

// Providers often publish their issuer as the origin followed by "/".
TEST(OidcProviderInterop, SignsInWithAnIssuerEndingInASlash)
{
    signInAt(true);
}
