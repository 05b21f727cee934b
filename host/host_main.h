#pragma once

#include "program_layout.h"

#include <functional>

class QQmlEngine;

// The whole program: start-up, the main window, the event loop and the exit
// code (0 after the window closed, also when SIGTERM or SIGINT closed it; 1
// when it could not be opened). `appStarted`, when given, is called once the
// application has started, before its first frame: a test program's hook.
int RunHost(int argc, char **argv, const ProgramLayout &layout = ProgramLayout::besideProgram(),
            const std::function<void(QQmlEngine &)> &appStarted = {});
