#pragma once

#include "program_layout.h"

// The whole program: start-up, the main window, the event loop and the exit
// code (0 after the window closed, also when SIGTERM or SIGINT closed it; 1
// when it could not be opened).
int RunHost(int argc, char **argv, const ProgramLayout &layout = ProgramLayout::besideProgram());
