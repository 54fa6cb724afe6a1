/*
 * Formats one configuration or one TS as a single line by filling the shared printf formats into a
 * local buffer, so the arguments must keep the order and types of those formats.
 */
#include "plexor/ui/TreeTexts.h"

#include <cstdio>

#include "plexor/core/RateMath.h"
#include "plexor/ui/PlexorUiTexts.h"

namespace plexor::ui {

// A path without a slash comes back whole, and one ending in a slash gives an empty name.
std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TmccItemText(const CTmccElement& tmcc) {
    if (tmcc.ActiveCount() == 0) return kEmptyTmccItem;
    CTmccElement copy = tmcc;  // a duration of 0 is derived on first use
    const uint64_t duration = copy.Duration();
    char buf[256];
    std::snprintf(buf, sizeof buf, kTmccItem, int(tmcc.m_order), TimeText(tmcc.m_start).c_str(),
                  TimeText(tmcc.m_start + duration).c_str(), int(duration));
    return buf;
}

std::string TsItemText(int number, const CTsElement& ts) {
    char buf[4096];
    // A text longer than the buffer is cut at 4095 characters.
    std::snprintf(buf, sizeof buf, kTsItem, number, TimeText(ts.m_duration).c_str(), int(ts.m_duration),
                  FileNameOf(ts.m_path).c_str(), int(ts.m_contractSlots), unsigned(ts.m_tsId));
    return buf;
}

}  // namespace plexor::ui
