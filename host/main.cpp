#include "host_main.h"

int main(int argc, char **argv)
{
#if defined(TAMSEL_INSTALLED_LIBRARY_FOLDER) && defined(TAMSEL_INSTALLED_DATA_FOLDER)
    // The installed program: its library and data lie in the prefix's
    // lib/ and share/ folders, found relative to bin/.
    const ProgramLayout layout{.libraryFolder = QStringLiteral(TAMSEL_INSTALLED_LIBRARY_FOLDER),
                               .dataFolder = QStringLiteral(TAMSEL_INSTALLED_DATA_FOLDER)};
#else
    const ProgramLayout layout = ProgramLayout::besideProgram();
#endif
    return RunHost(argc, argv, layout);
}
