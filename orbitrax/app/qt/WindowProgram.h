#pragma once
// `orbitrax` with its Qt window: start-up, Qt's event loop hosting the main window's queue, the ordered
// end. Exit code as the headless run's.

#include "orbitrax/app/CCommandLine.h"

int RunWindowProgram(const CCommandLine& line, int argc, char** argv);
