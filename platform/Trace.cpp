/*
 * Formats a line in the caller's thread, then writes it to the sink or stderr under one mutex,
 * with an atomic switch tested first so that disabled tracing costs little.
 */
#include "platform/Trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace platform {

namespace {
std::mutex g_mutex;
TraceSink g_sink;
std::atomic<bool> g_enabled{std::getenv("ORBITRAX_TRACE") != nullptr};
}  // namespace

void TraceLine(std::string_view line) {
    if (!g_enabled.load()) return;
    std::lock_guard<std::mutex> guard(g_mutex);
    if (g_sink) {
        // The sink runs with g_mutex held, so it must not trace or change the sink itself: the
        // mutex is not recursive.
        g_sink(line);
    } else {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
}

void Trace(const char* format, ...) {
    if (!g_enabled.load()) return;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first pass only measures. It uses up its argument list, hence the copy for it.
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::vector<char> buffer(n > 0 ? static_cast<size_t>(n) + 1 : 1, '\0');
    if (n > 0) std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    std::string_view line(buffer.data(), n > 0 ? static_cast<size_t>(n) : 0);
    while (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    TraceLine(line);
}

void SetTraceSink(TraceSink sink) {
    std::lock_guard<std::mutex> guard(g_mutex);
    g_sink = std::move(sink);
    if (g_sink) g_enabled.store(true);
}

void EnableTrace(bool on) { g_enabled.store(on); }

bool TraceEnabled() { return g_enabled.load(); }

}  // namespace platform
