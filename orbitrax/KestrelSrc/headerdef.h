#pragma once
// A header definition of a command table: up to 13 keyword definitions, some optional
// (":SYSTem:ERRor[:NEXT]", "*IDN").
#include "orbitrax/KestrelSrc/keyworddef.h"

#include <string_view>
#include <vector>

namespace kestrel {

struct HeaderDef {
    static constexpr size_t kMaxKeywords = 13;
    std::vector<KeywordDef> keywords;
};

// 0, or the build-error type: 5 illegal keyword definition, 6 too many keywords.
int parseHeaderDef(std::string_view text, HeaderDef& out);

} // namespace kestrel
