// The secure-storage plug-in with no session bus to reach (ctest points
// DBUS_SESSION_BUS_ADDRESS nowhere and removes DISPLAY for this test).
#include "support/channel_call.h"
#include "channel_names.h"
#include "engine.h"
#include "secure_storage_plugin.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString kChannel = QString::fromLatin1(Channels::secureStorage);

// The method name is also the test name suffix, so a method can stand in the table once.
struct Call {
    const char *method;
    QVariantMap arguments;
};

class SecureStorageUnavailableTest : public ::testing::TestWithParam<Call> {};

TEST_P(SecureStorageUnavailableTest, FailsAsUnavailableWithoutAClearTextFallback)
{
    Engine engine{EngineProject{}};
    RegisterSecureStoragePlugin(engine.registrarForPlugin(QStringLiteral("SecureStoragePlugin")));
    const ChannelOutcome outcome =
        callChannel(*engine.channels(), kChannel, QString::fromLatin1(GetParam().method), GetParam().arguments);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(*outcome.errorCode, QStringLiteral("storage-unavailable"));

    // Nothing of the secret landed in a file anywhere below the home folder.
    QDirIterator files(qEnvironmentVariable("HOME"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    // Hidden entries are included because application data usually sits in dot folders. A file
    // that cannot be opened ends the test as failed, so none is passed over unread.
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains("do-not-store-in-clear")) << file.fileName().toStdString();
    }
}

// Only the write carries the marker text the scan looks for. The read and delete cases show that a
// store out of reach is an error, unlike an absent key in a working keyring, which reads as null
// and deletes without complaint.
INSTANTIATE_TEST_SUITE_P(Table, SecureStorageUnavailableTest,
                         ::testing::Values(Call{"write", {{"key", "k"}, {"value", "do-not-store-in-clear"}}},
                                           Call{"read", {{"key", "k"}}},
                                           Call{"delete", {{"key", "k"}}}),
                         [](const auto &info) { return std::string(info.param.method); });

} // namespace
