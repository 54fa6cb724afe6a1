#pragma once
// From the command line to a running program: the process-wide folders, drive map and uptime offset,
// the application's options and the simulated hardware's configuration, and the headless run.

#include <string>

#include "orbitrax/app/CApplication.h"
#include "orbitrax/app/CCardHardware.h"
#include "orbitrax/app/CCommandLine.h"

// Sets the process-wide state the command line names (folders, drives, uptime offset).
void ApplyProcessSettings(const CCommandLine& line);
// The remote-control server joins the options through an installer that the program registers (the
// remote subsystem lives above the application core); none: the program runs without it.
using RemoteServerInstaller = void (*)(CApplicationOptions&, const CCommandLine&, CCardHardware*);
void SetRemoteServerInstaller(RemoteServerInstaller installer);
CApplicationOptions ApplicationOptionsFor(const CCommandLine& line, CCardHardware* hardware = nullptr);
CCardHardwareConfig HardwareConfigFor(const CCommandLine& line);

// `orbitrax --headless`: start-up, the main loop until a termination signal, the ordered end.
// The process's exit code: 0 after a normal run, 1 when the start failed, 2 for bad stream ports.
int RunHeadlessProgram(const CCommandLine& line);
