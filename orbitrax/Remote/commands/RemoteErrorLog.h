#pragma once
// The log of remote errors: one line per error, appended to a file that is opened and closed again for
// each line, so that it can be read or moved while the instrument runs:
//   <local date and time>, <code>, "<table text>[, <message>][, <detail>]"
#include <string>

#include "orbitrax/KestrelSrc/eeinfo.h"

namespace orbitrax {

// The line for an error at the given time text (without the line feed).
std::string RemoteLogLine(const std::string& when, const kestrel::ErrorInfo& e);
// The local date and time in the user's locale.
std::string LocalTimeText();
// Appends the error's line to the file at the host path; 0, or -1 when it cannot be opened or written.
int AppendRemoteLog(const std::string& hostPath, const kestrel::ErrorInfo& e);

} // namespace orbitrax
