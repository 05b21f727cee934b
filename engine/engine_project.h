#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

// What the engine loads. The host fills the paths relative to its base folder
// ("data/app.so"); the engine resolves them against the folder of the running
// program, never the working directory.
struct EngineProject {
    QString assetsPath;
    QString icuDataPath;
    QString aotLibraryPath;
    QByteArray entrypointName;                     // empty: the default entry point
    std::vector<std::string> entrypointArguments;  // UTF-8, without the program name
    std::int32_t gpuPreference = 0;
    std::int32_t threadPolicy = 0;

    // The fixed layout below a base folder, paths left relative as built.
    static EngineProject fromBaseFolder(const QString &baseFolder = QStringLiteral("data"));
    // The same project with every relative path made absolute below programDir.
    EngineProject resolvedAgainst(const QString &programDir) const;
    // fromBaseFolder("data").resolvedAgainst(programDir).
    static EngineProject forProgramFolder(const QString &programDir);

    // The arguments as the application sees them.
    QStringList argumentList() const;
};
