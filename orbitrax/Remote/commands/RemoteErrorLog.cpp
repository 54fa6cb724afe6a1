/*
 * Builds the text of a remote error in memory, stamps it with the local time and appends it to the
 * log in a single write, reporting any failure as -1.
 */
#include "orbitrax/Remote/commands/RemoteErrorLog.h"

#include <cstdio>
#include <ctime>

namespace orbitrax {

std::string RemoteLogLine(const std::string& when, const kestrel::ErrorInfo& e)
{
    char head[64];
    std::snprintf(head, sizeof head, ", %d", e.code);
    std::string line = when + head + ", \"" + kestrel::scpiErrorText(e.code);
    if (e.message)
        line += std::string(", ") + e.message;
    if (e.detailLen)
        line += ", " + std::string(e.detailText());
    line += "\"";
    return line;
}

std::string LocalTimeText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    // A result of 0 leaves the buffer's content undefined, so the time is left empty.
    if (std::strftime(text, sizeof text, "%x %X", &local) == 0)
        return {};
    return text;
}

int AppendRemoteLog(const std::string& hostPath, const kestrel::ErrorInfo& e)
{
    std::FILE* f = std::fopen(hostPath.c_str(), "a");
    if (!f)
        return -1;
    const std::string line = RemoteLogLine(LocalTimeText(), e) + "\n";
    const bool written = std::fwrite(line.data(), 1, line.size(), f) == line.size();
    // fclose comes first in the test, so the file is closed even after a short write, and an error
    // in its final flush also counts as failure.
    return (std::fclose(f) == 0 && written) ? 0 : -1;
}

} // namespace orbitrax
