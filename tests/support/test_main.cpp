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
