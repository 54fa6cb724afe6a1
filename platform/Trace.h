#pragma once
// Diagnostic trace lines (the developer's output window). Off by default unless ORBITRAX_TRACE is set
// in the environment; a sink can be installed to capture the lines (tests, the headless log).

#include <functional>
#include <string>
#include <string_view>

namespace platform {

using TraceSink = std::function<void(std::string_view line)>;

// printf-style; a line feed is not needed. Thread-safe; lines are never interleaved.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void TraceLine(std::string_view line);

// Installs a sink (replacing stderr) and turns tracing on; an empty sink goes back to stderr.
void SetTraceSink(TraceSink sink);
void EnableTrace(bool on);
bool TraceEnabled();

}  // namespace platform
