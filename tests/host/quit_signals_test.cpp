// Runs the real `tamsel` offscreen over a player's files, sends it SIGTERM or
// SIGINT, and expects it to end as on a window close: through its event
// loop, with exit code 0 and the player's file whole.
#include "services/storage/preferences_store.h"
#include "support/test_util.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

enum class Moment {
    startingUp, // while the start-up writes its first marks, before the window can take the signal
    running,    // once the first frame is in and the start-up tasks run
};

struct SignalCase {
    const char *name;
    int signal;
    Moment moment;
};

class HostQuitSignalTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(HostQuitSignalTest, EndsThroughTheEventLoopWithExitCodeZeroAndTheFileWhole)
{
    const SignalCase &c = GetParam();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString folder = home.filePath(QStringLiteral(".local/share/Tovel/tamsel"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString preferences = folder + QStringLiteral("/preferences.json");
    {
        // A returning player's file, with values of kinds the store reads
        // (a plain number) and keeps without reading (a fraction).
        QFile file(preferences);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"onboarding_complete":true,"theme_mode":"dark","legacy_count":7,"ratio":0.5})");
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tamsel.host.debug=true\ntamsel.shell.debug=true"));
    QProcess tamsel;
    tamsel.setProcessEnvironment(env);
    tamsel.setProcessChannelMode(QProcess::MergedChannels);
    tamsel.start(qEnvironmentVariable("TAMSEL_BUILD_DIR") + QStringLiteral("/tamsel"), {});
    ASSERT_TRUE(tamsel.waitForStarted(10000));

    QByteArray output;
    const auto readOutput = [&] {
        tamsel.waitForReadyRead(50);
        output += tamsel.readAll();
    };
    if (c.moment == Moment::startingUp) {
        // The first page is made but not yet drawn; the signals are caught
        // by then, and the start's marks wait for its first frame.
        ASSERT_TRUE(spinUntil(
            [&] {
                readOutput();
                return output.contains("first page ready") || tamsel.state() != QProcess::Running;
            },
            60000))
            << output.constData();
    } else {
        ASSERT_TRUE(spinUntil(
            [&] {
                readOutput();
                return output.contains("first frame rendered") || tamsel.state() != QProcess::Running;
            },
            60000))
            << output.constData();
    }
    ASSERT_EQ(tamsel.state(), QProcess::Running) << output.constData();
    ASSERT_EQ(::kill(pid_t(tamsel.processId()), c.signal), 0);

    if (!tamsel.waitForFinished(60000)) {
        tamsel.kill();
        tamsel.waitForFinished(5000);
        FAIL() << "tamsel did not end after the signal\n" << output.constData();
    }
    output += tamsel.readAll();
    EXPECT_EQ(tamsel.exitStatus(), QProcess::NormalExit) << output.constData();
    EXPECT_EQ(tamsel.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("quitting on signal " + QByteArray::number(c.signal))) << output.constData();

    // The file is whole: every value as the player left it, nothing half written.
    const QJsonObject stored = QJsonDocument::fromJson(fileBytes(preferences)).object();
    EXPECT_EQ(stored.value(QStringLiteral("ratio")), QJsonValue(0.5)) << fileBytes(preferences).constData();
    EXPECT_TRUE(stored.contains(QStringLiteral("analytics_first_open_at_v1")));
    const auto reopened = PreferencesStore::openFile(preferences);
    EXPECT_EQ(reopened->getBool(QStringLiteral("onboarding_complete")), true);
    EXPECT_EQ(reopened->getString(QStringLiteral("theme_mode")), QStringLiteral("dark"));
    EXPECT_EQ(reopened->getInt(QStringLiteral("legacy_count")), 7);
    EXPECT_EQ(reopened->damagedCopy(), std::nullopt);
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.partial"), QStringLiteral("*.corrupt-*")}, QDir::Files),
              QStringList());
}

INSTANTIATE_TEST_SUITE_P(Signals, HostQuitSignalTest,
                         ::testing::Values(SignalCase{"SigtermRunning", SIGTERM, Moment::running},
                                           SignalCase{"SigintRunning", SIGINT, Moment::running},
                                           SignalCase{"SigtermStartingUp", SIGTERM, Moment::startingUp}),
                         [](const ::testing::TestParamInfo<SignalCase> &info) { return std::string(info.param.name); });

} // namespace
