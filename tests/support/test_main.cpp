// GoogleTest main with a Qt application object, headless.
#include "entry.h"
#include "event_loop_settle.h"
#include "support/test_util.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Threads of Qt's network managers, by the name Qt gives them.
int networkThreads()
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("QNetworkAccessM"))
            ++count;
    }
    return count;
}

// A program holds the tests of a few sources; `--tamsel_source=<path under
// tests/>` runs only those defined in that source (GoogleTest knows each
// test's file). An explicit --gtest_filter still chooses by name instead.
bool selectSource(int &argc, char **argv)
{
    static constexpr std::string_view kFlag = "--tamsel_source=";
    std::string source;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.substr(0, kFlag.size()) == kFlag)
            source = "/" + std::string(arg.substr(kFlag.size()));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    if (source.empty() || GTEST_FLAG_GET(filter) != "*")
        return true;
    const auto endsWith = [](std::string_view text, std::string_view tail) {
        return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
    };
    const ::testing::UnitTest &unit = *::testing::UnitTest::GetInstance();
    std::string filter;
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const ::testing::TestSuite &suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const ::testing::TestInfo &test = *suite.GetTestInfo(j);
            // A case defined in a shared header would belong to no source's
            // test and never run.
            if (!endsWith(test.file(), "_test.cpp")) {
                std::fprintf(stderr, "%s.%s is defined in %s, outside a test source\n", test.test_suite_name(),
                             test.name(), test.file());
                return false;
            }
            if (!endsWith(test.file(), source))
                continue;
            if (!filter.empty())
                filter += ':';
            filter += std::string(test.test_suite_name()) + '.' + test.name();
        }
    }
    if (filter.empty()) {
        std::fprintf(stderr, "this program defines no test in %s\n", source.c_str() + 1);
        return false;
    }
    GTEST_FLAG_SET(filter, filter);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
#ifdef __GLIBC__
    // Each grab of a window is a fresh image of megabytes. With glibc's
    // defaults the heap hands that memory back and faults it in again for the
    // next grab (three times the page faults, a quarter of a picturing
    // test's time); kept, it is reused.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    mallopt(M_TOP_PAD, 32 << 20);
#endif
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");
    // Keep every test away from the user's real folders.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    QStandardPaths::setTestModeEnabled(true);

    // A widgets application: the plug-ins' file dialogs need one.
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tamsel"));
    QCoreApplication::setApplicationName(QStringLiteral("tamsel-tests"));
    ::testing::InitGoogleTest(&argc, argv);
    if (!selectSource(argc, argv))
        return 1;
    // Referencing app.so keeps it linked, with its resources and QML types.
    (void)&app_qml_init;
    const int result = RUN_ALL_TESTS();
    // Work abandoned by the tests ends on the event loop; let it, so that
    // what it holds is freed before the process ends. A network manager
    // still alive after that belongs to a client nothing will free, and its
    // thread would run into the exit.
    settleEventLoop();
    spinUntil([] {
        settleEventLoop(1);
        return networkThreads() == 0;
    });
    if (const int left = networkThreads(); left > 0) {
        std::fprintf(stderr, "%d network manager(s) outlived the tests: an HTTP client was never freed\n", left);
        return 1;
    }
    return result;
}
