/*
 * Maps engine result codes to texts through one table, with a second wording for some codes when
 * the remote side asks. EngineResultMessage builds on EngineResultText and always yields a string.
 */
#include "orbitrax/app/ResultTexts.h"

#include <cstdio>

namespace {

struct ResultText {
    int code;
    const char* local;
    const char* remote;  // nullptr: as local
};

// The order of rows is free, since the lookup scans from the top and takes the first match.
constexpr ResultText kTexts[] = {
    {-32768, "File not Open.", nullptr},
    {-32767, "File read error", nullptr},
    {-32766, "File write error.", nullptr},
    {-32765, "File pointer seek error.", nullptr},
    {-32764, "RAM Mode error.", nullptr},
    {-32763, "I/O Read Error.", nullptr},
    {-32762, "I/O Write Error.", nullptr},
    {-32761, "Ts Update Error.", nullptr},
    {-32760, "Error: cannot start", nullptr},
    {-32759, "Error: cannot start", nullptr},
    {-32758, "Ts Sync Byte Error.\nPlease set Update mode to OFF.", "Ts Sync Byte Error"},
    {-32757, "The File Size is too small to play.", nullptr},
    {-23999, "Invalid Channel", nullptr},
    {-24000, "Please select a 1394 node.", nullptr},
    {-24993, "No data stream between selected nodes", nullptr},  // the 1394 card's code 7
    {-23992, "U600 Config error,\nPlease Confirm 'KVR_config\\U600.bit' file.", "U600 Config error"},
    {-23991,
     "Unlocked Digital PLL error,\nPlease replay after a while or check the External Reference source if you use.",
     "Unlocked Digital PLL"},
};

}  // namespace

const char* EngineResultText(int code, bool remote) {
    // For -32758 the remote side gets the one-line text and the local side the two-line one.
    for (const auto& t : kTexts)
        if (t.code == code) return remote && t.remote ? t.remote : t.local;
    return nullptr;
}

std::string EngineResultMessage(int code, bool remote, const char* fallback) {
    if (const char* t = EngineResultText(code, remote)) return t;
    if (fallback) return fallback;
    // Ample for any 32-bit code: "Error -2147483648" takes 18 bytes with its terminator.
    char buf[32];
    std::snprintf(buf, sizeof buf, "Error %d", code);
    return buf;
}
