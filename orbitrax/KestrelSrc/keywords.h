#pragma once
// A keyword of a received header (IEEE 488.2 7.6.1 program mnemonic, SCPI numeric suffix).
#include "orbitrax/KestrelSrc/eeinfo.h"

#include <string_view>

namespace kestrel {

struct Keyword {
    static constexpr size_t kMaxChars = 12;
    char text[kMaxChars + 1] = {};
    size_t len = 0;
    int suffix = 1;
    bool suffixPresent = false;

    std::string_view view() const { return {text, len}; }
};

// Parses the received keyword characters in s. Returns 0 or sets err and returns -1.
int parseKeyword(std::string_view s, Keyword& out, ErrorInfo& err);

} // namespace kestrel
