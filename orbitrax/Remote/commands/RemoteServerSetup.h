#pragma once
// The program's remote-control server: the application's hooks over one CRemoteControl (start with the
// start-up messages of --scpi first, stop, restart, the errors of remote runs), bound as --remote-bind
// says, with the board's versions from the card.
#include "orbitrax/app/ProgramSetup.h"

namespace orbitrax {

void InstallRemoteServer(CApplicationOptions& options, const CCommandLine& line, CCardHardware* hardware);

} // namespace orbitrax
