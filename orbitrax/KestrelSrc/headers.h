#pragma once
// The received header of a program message unit (IEEE 488.2 7.6.1, 7.6.2; SCPI 1999 vol. 1, 6.2).
#include "orbitrax/KestrelSrc/keywords.h"

#include <array>

namespace kestrel {

class Driver;

struct Header {
    static constexpr size_t kMaxKeywords = 13;
    static constexpr size_t kMaxChars = 99; // 100 or more: "Command header too long"

    bool absolute = false;
    bool query = false;
    bool common = false;
    std::array<Keyword, kMaxKeywords> keywords{};
    size_t count = 0;

    bool anySuffix() const
    {
        for (size_t i = 0; i < count; ++i)
            if (keywords[i].suffixPresent)
                return true;
        return false;
    }
};

// Reads a header from the driver; stops before the white space, ';' or terminator that follows it.
// Returns 0, or -1 with err set.
int parseHeader(Driver& d, Header& out, ErrorInfo& err);
// The keyword part only, from a complete header text (also used for definitions in tests).
int parseHeaderText(std::string_view s, Header& out, ErrorInfo& err);

} // namespace kestrel
