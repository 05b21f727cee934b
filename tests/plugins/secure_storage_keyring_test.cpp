// The secure-storage plug-in against a real Secret Service: run through
// run-with-keyring.sh (a private session bus with an unlocked GNOME keyring).
#include "support/channel_call.h"
#include "channel_names.h"
#include "engine.h"
#include "secure_storage_plugin.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

const QString kChannel = QString::fromLatin1(Channels::secureStorage);

// The keyring lives outside the engine, so an entry one test writes is still there after its
// fixture has gone. The first read in WritesReadsBackAndDeletes expects its key to be absent, and
// the delete at its end leaves the keyring that way for a rerun.
class SecureStorageKeyringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so without a bus address no
        // case goes on to call the plug-in.
        ASSERT_FALSE(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").isEmpty()) << "run through run-with-keyring.sh";
        RegisterSecureStoragePlugin(m_engine.registrarForPlugin(QStringLiteral("SecureStoragePlugin")));
    }

    // What the keyring itself holds for a key, read with libsecret's tool.
    static QString keyringValue(const QString &key)
    {
        // The lookup goes round the plug-in and finds the entry by its `server` and `user`
        // attributes, so a match also pins the attributes under which the plug-in stores a key.
        QProcess tool;
        tool.start(QStringLiteral("secret-tool"),
                   {QStringLiteral("lookup"), QStringLiteral("server"), QString::fromLatin1(kSecureStorageService),
                    QStringLiteral("user"), key});
        // The wait ends after ten seconds at the latest. No output can mean no entry or a tool
        // that did not run, so an empty result only says something after an earlier lookup has
        // returned a value.
        tool.waitForFinished(10000);
        return QString::fromUtf8(tool.readAllStandardOutput());
    }

    // A call on this engine's channels.
    ChannelOutcome callChannel(const QString &channel, const QString &method, const QVariant &arguments = {}) const
    {
        // The leading `::` picks the free helper. Without it the name would find this
        // three-argument method again and the call would not compile.
        return ::callChannel(*m_engine.channels(), channel, method, arguments);
    }

    Engine m_engine{EngineProject{}};
};

TEST_F(SecureStorageKeyringTest, WritesReadsBackAndDeletes)
{
    const QString key = QStringLiteral("nakama_session_v2");
    // Quotes, an en dash, umlauts and an emoji are in the value so that a lost or doubled text
    // conversion shows up in the comparisons below.
    const QString value = QStringLiteral(R"({"token":"a.b.c","refresh_token":"d.e.f","identity":"guest"} – grüße 🌱)");

    EXPECT_TRUE(callChannel(kChannel, QStringLiteral("read"), QVariantMap{{"key", key}}).value.isNull());
    ASSERT_TRUE(callChannel(kChannel, QStringLiteral("write"), QVariantMap{{"key", key}, {"value", value}}).ok());
    const ChannelOutcome read = callChannel(kChannel, QStringLiteral("read"), QVariantMap{{"key", key}});
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value.toString(), value);
    EXPECT_EQ(keyringValue(key), value);

    // A second write under the same key has to replace the first value, not fail or add an entry
    // beside it.
    ASSERT_TRUE(callChannel(kChannel, QStringLiteral("write"), QVariantMap{{"key", key}, {"value", QStringLiteral("second")}}).ok());
    EXPECT_EQ(callChannel(kChannel, QStringLiteral("read"), QVariantMap{{"key", key}}).value.toString(), QStringLiteral("second"));

    ASSERT_TRUE(callChannel(kChannel, QStringLiteral("delete"), QVariantMap{{"key", key}}).ok());
    const ChannelOutcome gone = callChannel(kChannel, QStringLiteral("read"), QVariantMap{{"key", key}});
    ASSERT_TRUE(gone.ok());
    EXPECT_TRUE(gone.value.isNull());
    EXPECT_TRUE(keyringValue(key).isEmpty());
    // Deleting what is not there is not a failure.
    EXPECT_TRUE(callChannel(kChannel, QStringLiteral("delete"), QVariantMap{{"key", key}}).ok());
}

TEST_F(SecureStorageKeyringTest, KeysAreSeparate)
{
    ASSERT_TRUE(callChannel(kChannel, QStringLiteral("write"), QVariantMap{{"key", "a"}, {"value", "1"}}).ok());
    ASSERT_TRUE(callChannel(kChannel, QStringLiteral("write"), QVariantMap{{"key", "b"}, {"value", "2"}}).ok());
    EXPECT_EQ(callChannel(kChannel, QStringLiteral("read"), QVariantMap{{"key", "a"}}).value.toString(), QStringLiteral("1"));
    EXPECT_EQ(callChannel(kChannel, QStringLiteral("read"), QVariantMap{{"key", "b"}}).value.toString(), QStringLiteral("2"));
}

struct BadCall {
    const char *name;
    const char *method;
    // A plain QVariant and not a map, so that a case can also send arguments of the wrong shape.
    QVariant arguments;
    const char *code;
};

// The fixture already derives from `::testing::Test`, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class SecureStorageBadCallTest : public SecureStorageKeyringTest, public ::testing::WithParamInterface<BadCall> {};

TEST_P(SecureStorageBadCallTest, IsRefusedBeforeTheStore)
{
    const ChannelOutcome outcome = callChannel(kChannel, QString::fromLatin1(GetParam().method), GetParam().arguments);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(*outcome.errorCode, QString::fromLatin1(GetParam().code));
}

// A value of 5 is refused and not turned into the text "5", and an empty key counts as no key. The
// names become test name suffixes, so they have to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, SecureStorageBadCallTest,
    ::testing::Values(BadCall{"noKey", "read", QVariantMap{}, "invalid-arguments"},
                      BadCall{"emptyKey", "delete", QVariantMap{{"key", ""}}, "invalid-arguments"},
                      BadCall{"valueNotText", "write", QVariantMap{{"key", "k"}, {"value", 5}}, "invalid-arguments"},
                      BadCall{"notAMap", "read", QVariant(QStringLiteral("k")), "invalid-arguments"},
                      BadCall{"unknownMethod", "readAll", QVariantMap{}, "unknown-method"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
