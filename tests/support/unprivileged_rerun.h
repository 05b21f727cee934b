#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <gtest/gtest.h>

#include <optional>
#include <unistd.h>

// Root reads and writes a file whatever its mode, so a test of a file the
// player may not read must run as a user who cannot bypass file modes. As
// root (the tests' account in CI) the current test runs again in a child
// process as "nobody", through util-linux's setpriv; as anyone else nothing
// happens and the test goes on in this process.
struct UnprivilegedRun {
    bool started = false; // false: no child ran as nobody; `output` says why
    bool passed = false;
    QString output;
};

// None when this process may run the test itself.
inline std::optional<UnprivilegedRun> rerunAsUnprivilegedUser()
{
    if (::geteuid() != 0)
        return std::nullopt;
    UnprivilegedRun run;
    if (qEnvironmentVariableIsSet("TAMSEL_TEST_UNPRIVILEGED")) {
        run.started = true;
        run.output = QStringLiteral("the child still runs as root: setpriv did not drop its privileges");
        return run;
    }
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) {
        run.output = QStringLiteral("setpriv (util-linux) is not installed, so the test cannot run as a user "
                                    "without root's access to every file");
        return run;
    }
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                               .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TAMSEL_TEST_UNPRIVILEGED"), QStringLiteral("1"));
    // Root's runtime folder is not nobody's.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setWorkingDirectory(QStringLiteral("/"));
    child.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                          QStringLiteral("--"), QCoreApplication::applicationFilePath(), filter});
    if (!child.waitForStarted(10000)) {
        run.output = QStringLiteral("setpriv could not be started: ") + child.errorString();
        return run;
    }
    if (!child.waitForFinished(300000)) {
        child.kill();
        child.waitForFinished(5000);
    }
    run.output = QString::fromLocal8Bit(child.readAll());
    // GoogleTest's banner: the test binary ran, as nobody.
    run.started = run.output.contains(QStringLiteral("[==========]"));
    if (!run.started)
        run.output = QStringLiteral("setpriv could not run the test as nobody: ") + run.output;
    run.passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
        && run.output.contains(QStringLiteral("[  PASSED  ] 1 test"));
    return run;
}

// Runs the rest of the test as nobody when this process is root: use as
// the test's first statement.
#define RUN_AS_UNPRIVILEGED_USER()                                                                                      \
    if (const std::optional<UnprivilegedRun> unprivileged = rerunAsUnprivilegedUser()) {                                \
        if (!unprivileged->started)                                                                                     \
            GTEST_SKIP() << unprivileged->output.toStdString();                                                         \
        EXPECT_TRUE(unprivileged->passed) << unprivileged->output.toStdString();                                        \
        return;                                                                                                         \
    }
