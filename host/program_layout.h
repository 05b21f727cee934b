#pragma once

#include "engine_project.h"

#include <QString>

// Where the program's parts lie, as folders relative to the program's own
// folder: the application library, and the data (assets, ICU data).
struct ProgramLayout {
    QString libraryFolder;
    QString dataFolder;

    // The build tree: everything in "data" beside the program.
    static ProgramLayout besideProgram();
    // The project the engine loads, its paths left relative as built.
    EngineProject project() const;
};
