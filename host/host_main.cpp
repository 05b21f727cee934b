#include "host_main.h"

#include "command_line.h"
#include "engine_host_window.h"
#include "engine_project.h"
#include "quit_signals.h"
#include "title_bar_theme.h"

#include <QGuiApplication>
#include <QEvent>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <memory>

#ifndef TAMSEL_VERSION_TEXT
#define TAMSEL_VERSION_TEXT "0.0.0"
#endif
#ifndef TAMSEL_DESKTOP_ID
#define TAMSEL_DESKTOP_ID "tamsel"
#endif

namespace {

QtMessageHandler previousHandler = nullptr;

// Qt ends the process when it cannot open a display; the host reports that
// as a failed start instead of an abort.
void fatalAsFailedStart(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "tamsel: %s\n", qPrintable(message));
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

std::unique_ptr<QGuiApplication> createApplication(int &argc, char **argv)
{
    previousHandler = qInstallMessageHandler(fatalAsFailedStart);
    auto app = std::make_unique<QGuiApplication>(argc, argv);
    qInstallMessageHandler(previousHandler);
    return app;
}

// Read as PNG by name: a reader left to guess loads every image-format
// plug-in (and their libraries) to ask each whether it reads PNG.
QIcon windowIcon()
{
    QImageReader reader(QStringLiteral(":/tamsel/tamsel.png"), "png");
    reader.setAutoDetectImageFormat(false);
    return QIcon(QPixmap::fromImage(reader.read()));
}

} // namespace

int RunHost(int argc, char **argv, const ProgramLayout &layout, const std::function<void(QQmlEngine &)> &appStarted)
{
    // A program started from a terminal already writes to it, and Qt needs no
    // apartment set-up: the console and COM steps have nothing to do here.
    // The arguments are taken before Qt strips its own options.
    const std::vector<std::string> arguments = CommandLineArguments(argc, argv);

    std::unique_ptr<QGuiApplication> app = createApplication(argc, argv);
    // From here a SIGTERM or SIGINT waits for the window to take it.
    CatchQuitSignals();
    QCoreApplication::setOrganizationName(QStringLiteral("Tovel"));
    QCoreApplication::setApplicationName(QStringLiteral("tamsel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAMSEL_VERSION_TEXT));
    QGuiApplication::setDesktopFileName(QStringLiteral(TAMSEL_DESKTOP_ID));
    // The main window's quit-when-closed rule decides when the loop ends.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    ColorSchemeWatcher colorScheme;
    colorScheme.start();

    EngineProject project = layout.project();
    project.entrypointArguments = arguments;

    int exitCode = 1;
    {
        EngineHostWindow window(project, colorScheme);
        // The icon is read after the first frame: reading any image first
        // looks through every image-format plug-in.
        window.SetAfterFirstFrame([] { QGuiApplication::setWindowIcon(windowIcon()); });
        window.SetAppStarted(appStarted);
        if (window.Open(QStringLiteral("Tamsel"), QPoint(10, 10), QSize(1280, 720))) {
            window.SetQuitWhenClosed(true);
            // A signal closes the window as a person would, on the loop.
            QuitSignalWatcher quitOnSignal([&window] { window.close(); });
            exitCode = QCoreApplication::exec() == 0 ? 0 : 1;
        }
    }
    // Work that waited on the closed pages resumes from the loop to end
    // itself; the loop has stopped, so let it here.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return exitCode;
}
