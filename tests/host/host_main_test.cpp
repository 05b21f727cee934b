// Runs the real `tamsel` program, offscreen, from a program folder of its own
// whose data/app.so is a stand-in application.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

QString buildDir()
{
    return qEnvironmentVariable("TAMSEL_BUILD_DIR");
}

QString fixture(const char *name)
{
    return buildDir() + QStringLiteral("/tests/fixtures/") + QString::fromLatin1(name) + QStringLiteral(".so");
}

// A copy of the program with its libraries beside it and, when given, an
// application library as data/app.so.
class ProgramFolder {
public:
    explicit ProgramFolder(const QString &appLibrary)
    {
        const QDir build(buildDir());
        QDir dir(m_dir.path());
        EXPECT_TRUE(QFile::copy(build.filePath(QStringLiteral("tamsel")), program()));
        for (const QString &library : build.entryList({QStringLiteral("*.so")}, QDir::Files)) {
            EXPECT_TRUE(QFile::link(build.filePath(library), dir.filePath(library)));
        }
        dir.mkdir(QStringLiteral("data"));
        if (!appLibrary.isEmpty()) {
            EXPECT_TRUE(QFile::link(appLibrary, dir.filePath(QStringLiteral("data/app.so"))));
        }
    }
    QString program() const { return m_dir.filePath(QStringLiteral("tamsel")); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

struct ProgramRun {
    int exitCode = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;
    std::optional<QJsonObject> probe() const
    {
        for (const QByteArray &line : out.split('\n')) {
            if (line.startsWith("PROBE {"))
                return QJsonDocument::fromJson(line.mid(6)).object();
        }
        return std::nullopt;
    }
};

ProgramRun runProgram(const QString &program, const QStringList &arguments, const QStringList &environment = {},
        const QString &workingDir = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    for (const QString &entry : environment) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq < 0)
            env.remove(entry);
        else
            env.insert(entry.left(eq), entry.mid(eq + 1));
    }
    process.setProcessEnvironment(env);
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    process.start(program, arguments);
    ProgramRun result;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        ADD_FAILURE() << "tamsel did not end";
    }
    result.crashed = process.exitStatus() != QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

QStringList strings(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &item : value.toArray())
        list << item.toString();
    return list;
}

TEST(HostProgram, ExitsWithZeroWhenTheWindowCloses)
{
    ProgramFolder folder(fixture("probe_app"));
    const ProgramRun result = runProgram(folder.program(), {});
    EXPECT_FALSE(result.crashed) << result.err.constData();
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    EXPECT_TRUE(result.out.contains("PROBE-CLOSING"));
}

TEST(HostProgram, RegistersTheEightPluginsInOrderBeforeTheAppRuns)
{
    ProgramFolder folder(fixture("probe_app"));
    const ProgramRun result = runProgram(folder.program(), {});
    const auto probe = result.probe();
    ASSERT_TRUE(probe) << result.out.constData() << result.err.constData();
    EXPECT_EQ(strings(probe->value(QStringLiteral("plugins"))),
              (QStringList{"AudioPlugin", "FileSelectorPlugin", "AnalyticsCorePlugin", "SecureStoragePlugin",
                           "OidcBrowserPlugin", "SharePlugin", "UrlLauncherPlugin", "WindowToFrontPlugin"}));
    const QJsonObject channels = probe->value(QStringLiteral("channels")).toObject();
    EXPECT_EQ(channels.size(), 8);
    for (auto it = channels.begin(); it != channels.end(); ++it) {
        EXPECT_TRUE(it.value().toBool()) << it.key().toStdString();
    }
    EXPECT_EQ(probe->value(QStringLiteral("version")).toString(), QStringLiteral("2.0.0+68"));
}

struct ArgumentsCase {
    const char *name;
    QStringList given;
    QStringList received;
};

class HostArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(HostArgumentsTest, TheAppReceivesExactlyTheArgumentsGiven)
{
    ProgramFolder folder(fixture("probe_app"));
    const ProgramRun result = runProgram(folder.program(), GetParam().given);
    const auto probe = result.probe();
    ASSERT_TRUE(probe) << result.err.constData();
    EXPECT_EQ(strings(probe->value(QStringLiteral("arguments"))), GetParam().received);
    EXPECT_EQ(result.exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostArgumentsTest,
    ::testing::Values(ArgumentsCase{"none", {}, {}},
                      ArgumentsCase{"threeWithSpaceAndEmpty", {"first", "two words", ""}, {"first", "two words", ""}},
                      ArgumentsCase{"qtOptionsReachTheAppToo", {"-platform", "offscreen", "x"}, {"-platform", "offscreen", "x"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(HostProgram, PassesAnArgumentThatIsNotUtf8AsEmpty)
{
    ProgramFolder folder(fixture("probe_app"));
    // The shell hands the program raw bytes that QProcess could not.
    const ProgramRun result = runProgram(QStringLiteral("/bin/sh"),
                           {QStringLiteral("-c"), QStringLiteral("exec \"$0\" a \"$(printf '\\377\\376')\" b"), folder.program()});
    const auto probe = result.probe();
    ASSERT_TRUE(probe) << result.err.constData();
    EXPECT_EQ(strings(probe->value(QStringLiteral("arguments"))), (QStringList{"a", "", "b"}));
}

struct FailureCase {
    const char *name;
    const char *appLibrary;  // none: no data/app.so
    QStringList environment;
};

class HostFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(HostFailureTest, ExitsWithOneAndShowsNothing)
{
    const FailureCase &c = GetParam();
    ProgramFolder folder(c.appLibrary ? fixture(c.appLibrary) : QString());
    const ProgramRun result = runProgram(folder.program(), {}, c.environment);
    EXPECT_FALSE(result.crashed) << result.err.constData();
    EXPECT_EQ(result.exitCode, 1) << result.err.constData();
    EXPECT_FALSE(result.out.contains("PROBE-CLOSING"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostFailureTest,
    ::testing::Values(
        FailureCase{"noAppLibrary", nullptr, {}},
        FailureCase{"libraryWithoutEntryPoint", "no_entry_app", {}},
        FailureCase{"appRefusesToStart", "probe_app", {"TAMSEL_PROBE_MODE=refuse"}},
        FailureCase{"viewCannotBeCreated", "probe_app", {"TAMSEL_PROBE_MODE=missing-view"}},
        FailureCase{"noDisplay", "probe_app",
                    {"QT_QPA_PLATFORM=xcb", "DISPLAY=:4093", "WAYLAND_DISPLAY", "XAUTHORITY=/nonexistent"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(HostProgram, LoadsTheAppFromItsOwnFolderNeverTheWorkingDirectory)
{
    ProgramFolder folder({});
    // The working directory holds an application the program must not load.
    QTemporaryDir elsewhere;
    QDir(elsewhere.path()).mkdir(QStringLiteral("data"));
    ASSERT_TRUE(QFile::link(fixture("probe_app"), elsewhere.filePath(QStringLiteral("data/app.so"))));
    const ProgramRun result = runProgram(folder.program(), {}, {}, elsewhere.path());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(result.probe());
}

} // namespace
