#include "program_layout.h"

ProgramLayout ProgramLayout::besideProgram()
{
    return {.libraryFolder = QStringLiteral("data"), .dataFolder = QStringLiteral("data")};
}

EngineProject ProgramLayout::project() const
{
    EngineProject project = EngineProject::fromBaseFolder(dataFolder);
    project.aotLibraryPath = EngineProject::fromBaseFolder(libraryFolder).aotLibraryPath;
    return project;
}
