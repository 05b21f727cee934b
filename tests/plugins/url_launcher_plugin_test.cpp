/*
 * Checks which links the URL launcher and the sign-in browser plug-ins hand to the desktop.
 * Handlers registered with QDesktopServices send opened URLs to a recorder, so no real program
 * starts and a test can count what got through. The fixture installs the handlers before each test
 * and removes them afterwards, because they belong to the whole process. The two plug-ins refuse
 * differently: the launcher answers false for an unsuitable link, the browser plug-in gives an
 * error.
 */
#include "support/channel_call.h"
#include "channel_names.h"
#include "engine.h"
#include "oidc_browser_plugin.h"
#include "url_launcher_plugin.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Stands in for the desktop's browser and mail program.
class UrlRecorder : public QObject {
    Q_OBJECT
public slots:
    // QDesktopServices invokes this slot by the name given in SetUp, so the name and the QUrl
    // parameter have to match. That lookup needs the moc output included at the end of the file.
    void open(const QUrl &url) { opened << url; }

public:
    QList<QUrl> opened;
};

class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The schemes that must be refused get a handler too; a link wrongly let through is then
        // recorded and fails the test instead of reaching the desktop.
        for (const char *scheme : {"http", "https", "mailto", "file", "javascript"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_recorder, "open");
        RegisterUrlLauncherPlugin(m_engine.registrarForPlugin(QStringLiteral("UrlLauncherPlugin")));
        RegisterOidcBrowserPlugin(m_engine.registrarForPlugin(QStringLiteral("OidcBrowserPlugin")));
    }
    void TearDown() override
    {
        // The list has to match the one in SetUp. A handler left behind would point to a recorder
        // that is destroyed with this fixture.
        for (const char *scheme : {"http", "https", "mailto", "file", "javascript"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    // A call on this engine's channels.
    ChannelOutcome callChannel(const QString &channel, const QString &method, const QVariant &arguments = {}) const
    {
        // The `::` is needed to reach the free helper, which this method's name hides.
        return ::callChannel(*m_engine.channels(), channel, method, arguments);
    }

    UrlRecorder m_recorder;
    Engine m_engine{EngineProject{}};
};

struct UrlCase {
    const char *name;
    const char *url;
    // Expected from both canLaunch and launch, which have to agree on every link.
    bool launchable;
};

class UrlLauncherTest : public LaunchTest, public ::testing::WithParamInterface<UrlCase> {};

TEST_P(UrlLauncherTest, LaunchesOnlyWebAndMailLinks)
{
    const QString channel = QString::fromLatin1(Channels::urlLauncher);
    const QVariantMap args{{"url", QString::fromLatin1(GetParam().url)}};
    const ChannelOutcome can = callChannel(channel, QStringLiteral("canLaunch"), args);
    ASSERT_TRUE(can.ok());
    EXPECT_EQ(can.value.toBool(), GetParam().launchable);
    // A refused link is still a successful call, with the value false.
    const ChannelOutcome launched = callChannel(channel, QStringLiteral("launch"), args);
    ASSERT_TRUE(launched.ok());
    EXPECT_EQ(launched.value.toBool(), GetParam().launchable);
    if (GetParam().launchable) {
        // Exactly one URL after both calls also shows that canLaunch opened nothing itself.
        ASSERT_EQ(m_recorder.opened.size(), 1);
        EXPECT_EQ(m_recorder.opened.first(), QUrl(QString::fromLatin1(GetParam().url)));
    } else {
        EXPECT_TRUE(m_recorder.opened.isEmpty());
    }
}

// Mail links may carry a subject and a body, but a link with `attach` or `cc` is refused whole. In
// the webWithUser case the text before the @ is only a user name and the host is what follows, so
// such links are turned down, as are web links with no host at all.
INSTANTIATE_TEST_SUITE_P(
    Table, UrlLauncherTest,
    ::testing::Values(UrlCase{"https", "https://tovel.example/privacy?x=1", true},
                      UrlCase{"http", "http://tovel.example", true},
                      UrlCase{"mail", "mailto:support@tovel.example?subject=Tamsel%20feedback", true},
                      UrlCase{"localFile", "file:///etc/passwd", false},
                      UrlCase{"script", "javascript:alert(1)", false},
                      UrlCase{"webWithoutHost", "https:///path", false},
                      UrlCase{"mailWithoutAddress", "mailto:", false},
                      UrlCase{"mailWithBody", "mailto:support@tovel.example?subject=Hi&body=Text", true},
                      UrlCase{"mailWithAttachment", "mailto:support@tovel.example?subject=Hi&attach=/home/u/.ssh/id_rsa", false},
                      UrlCase{"mailWithCopy", "mailto:support@tovel.example?cc=other@evil.example", false},
                      UrlCase{"webWithUser", "https://bank.example@evil.example/", false},
                      UrlCase{"webWithUserAndPassword", "http://user:pw@tovel.example/", false},
                      UrlCase{"empty", "", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LaunchTest, UrlLauncherRefusesBadCalls)
{
    const QString channel = QString::fromLatin1(Channels::urlLauncher);
    // Leaving out the URL is an error, whereas an empty URL in the table above is answered with
    // false.
    EXPECT_EQ(callChannel(channel, QStringLiteral("launch"), QVariantMap{}).errorCode, QStringLiteral("invalid-arguments"));
    EXPECT_EQ(callChannel(channel, QStringLiteral("open"), QVariantMap{{"url", "https://a.b"}}).errorCode,
              QStringLiteral("unknown-method"));
}

TEST_F(LaunchTest, OidcBrowserOpensTheAuthorizationPage)
{
    // The redirect address is percent-encoded inside the query, so comparing whole URLs shows that
    // the encoding reaches the browser unchanged.
    const QString url = QStringLiteral(
        "https://id.tovel.example/authorize?client_id=tamsel&redirect_uri=http%3A%2F%2F127.0.0.1%3A17745%2Fcallback&state=s");
    const ChannelOutcome outcome =
        callChannel(QString::fromLatin1(Channels::oidcBrowser), QStringLiteral("openAuthorizationPage"), QVariantMap{{"url", url}});
    ASSERT_TRUE(outcome.ok());
    EXPECT_TRUE(outcome.value.toBool());
    ASSERT_EQ(m_recorder.opened.size(), 1);
    EXPECT_EQ(m_recorder.opened.first(), QUrl(url));
}

TEST_F(LaunchTest, OidcBrowserRefusesAnythingButAWebPage)
{
    for (const char *url : {"file:///tmp/x.html", "javascript:alert(1)", "https://", "not a url"}) {
        const ChannelOutcome outcome = callChannel(QString::fromLatin1(Channels::oidcBrowser),
                                                   QStringLiteral("openAuthorizationPage"), QVariantMap{{"url", url}});
        EXPECT_EQ(outcome.errorCode, QStringLiteral("invalid-arguments")) << url;
    }
    // Checked once after the loop, so it covers all four URLs together.
    EXPECT_TRUE(m_recorder.opened.isEmpty());
}

} // namespace

#include "url_launcher_plugin_test.moc"
