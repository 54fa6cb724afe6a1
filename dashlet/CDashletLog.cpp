/*
 * Formats printf-style pieces for the trace and writes prefixed lines to the log. One mutex covers
 * both streams, so output stays whole even if they share a destination.
 */
#include "dashlet/CDashletLog.h"

#include <cstdio>
#include <vector>

namespace dashlet {

void CDashletLog::Write(std::ostream& out, const char* format, va_list args) {
    // The measuring pass uses up its va_list, so it gets a copy and args stays fresh for the
    // second pass.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return;
    std::vector<char> text(static_cast<size_t>(n) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    std::lock_guard<std::mutex> guard(m_mutex);
    out.write(text.data(), n);
    out.flush();
}

void CDashletLog::Trace(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Write(m_trace, format, args);
    va_end(args);
}

void CDashletLog::Progress(const char* format, ...) {
    if (!m_traceSwitch) return;
    va_list args;
    va_start(args, format);
    Write(m_trace, format, args);
    va_end(args);
}

void CDashletLog::Line(std::string_view text) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_log << "dashlet: " << text << std::endl;
}

}  // namespace dashlet
