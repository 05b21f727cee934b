#include "engine_project.h"

#include <QDir>

EngineProject EngineProject::forProgramFolder(const QString &programDir)
{
    const QDir dir(QDir(programDir).absolutePath());
    EngineProject project;
    project.assetsPath = dir.absoluteFilePath(QStringLiteral("data/assets"));
    project.icuDataPath = dir.absoluteFilePath(QStringLiteral("data/icudtl.dat"));
    project.aotLibraryPath = dir.absoluteFilePath(QStringLiteral("data/app.so"));
    return project;
}
