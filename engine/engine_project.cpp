#include "engine_project.h"

#include <QDir>

EngineProject EngineProject::fromBaseFolder(const QString &baseFolder)
{
    EngineProject project;
    project.assetsPath = baseFolder + QStringLiteral("/assets");
    project.icuDataPath = baseFolder + QStringLiteral("/icudtl.dat");
    project.aotLibraryPath = baseFolder + QStringLiteral("/app.so");
    return project;
}

EngineProject EngineProject::resolvedAgainst(const QString &programDir) const
{
    const QDir dir(QDir(programDir).absolutePath());
    const auto resolve = [&dir](const QString &path) {
        return path.isEmpty() ? path : QDir::cleanPath(dir.absoluteFilePath(path));
    };
    EngineProject project = *this;
    project.assetsPath = resolve(assetsPath);
    project.icuDataPath = resolve(icuDataPath);
    project.aotLibraryPath = resolve(aotLibraryPath);
    return project;
}

EngineProject EngineProject::forProgramFolder(const QString &programDir)
{
    return fromBaseFolder().resolvedAgainst(programDir);
}

QStringList EngineProject::argumentList() const
{
    QStringList list;
    list.reserve(static_cast<qsizetype>(entrypointArguments.size()));
    for (const std::string &argument : entrypointArguments)
        list << QString::fromUtf8(argument.data(), static_cast<qsizetype>(argument.size()));
    return list;
}
