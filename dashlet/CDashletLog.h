#pragma once
// Dashlet's two outputs. The trace is the panel routine's running commentary, raw text in the routine's
// own pieces ("echo test:\n", "0xa5/", ...): failures are always traced, progress only with the trace
// switch on. The log is what a user without a screen sees: one line per message box or key, prefixed
// "dashlet: ". Both may be written from any thread; pieces are never interleaved.

#include <atomic>
#include <cstdarg>
#include <mutex>
#include <ostream>
#include <string_view>

namespace dashlet {

class CDashletLog {
public:
    CDashletLog(std::ostream& trace, std::ostream& log) : m_trace(trace), m_log(log) {}

    void SetTraceSwitch(bool on) { m_traceSwitch = on; }
    bool TraceSwitch() const { return m_traceSwitch; }

    void Trace(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Progress(const char* format, ...) __attribute__((format(printf, 2, 3)));  // with the switch only
    void Line(std::string_view text);

private:
    void Write(std::ostream& out, const char* format, va_list args);

    std::mutex m_mutex;
    std::ostream& m_trace;
    std::ostream& m_log;
    std::atomic<bool> m_traceSwitch{false};
};

}  // namespace dashlet
