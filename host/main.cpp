#include "engine_project.h"
#include "view_controller.h"

#include <QGuiApplication>
#include <QQuickView>

int main(int argc, char **argv)
{
    // Arguments after the program name, taken before Qt strips its own options.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromUtf8(argv[i]);

    QGuiApplication app(argc, argv);
    EngineProject project = EngineProject::forProgramFolder(QCoreApplication::applicationDirPath());
    project.entrypointArguments = arguments;

    ViewController controller(project, QSize(1280, 720));
    if (!controller.isValid() || !controller.view())
        return 1;
    QQuickView *view = controller.view();
    view->setTitle(QStringLiteral("Tamsel"));
    view->setPosition(10, 10);
    view->show();
    const int rc = app.exec();
    controller.shutdown();
    return rc == 0 ? 0 : rc;
}
