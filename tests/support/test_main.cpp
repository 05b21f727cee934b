// GoogleTest main with a Qt application object, headless.
#include "entry.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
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
    // what it holds is freed before the process ends.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        // Deletions asked for outside any event loop wait for one; there is none now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    return result;
}
