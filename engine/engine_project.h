#pragma once

#include <QString>
#include <QStringList>

// Where the engine finds the application: every path is resolved against the
// folder of the running program, never the working directory.
struct EngineProject {
    QString assetsPath;
    QString icuDataPath;
    QString aotLibraryPath;
    QStringList entrypointArguments;

    // The fixed layout: data/ beside the program.
    static EngineProject forProgramFolder(const QString &programDir);
};
