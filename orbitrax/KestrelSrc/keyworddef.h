#pragma once
// Keyword definitions of the command tables ("CLOCk", "[:NEXT]", "SLOT8", "I1394I") and the match of
// a received keyword against one (SCPI 1999 vol. 1, 6.2.1: long form or exact short form).
#include "orbitrax/KestrelSrc/utils.h"

#include <string>
#include <string_view>

namespace kestrel {

struct KeywordDef {
    static constexpr size_t kMaxChars = 12;

    std::string longForm; // upper-case
    size_t shortLen = 0;
    bool optional = false;
    int maxSuffix = 1;       // 1 when no suffix digits were written
    bool suffixRule = false; // digits were written at the end
    bool anySuffix = false;  // the definition ended in '?'
    std::string text;        // as written, for help output

    std::string_view shortForm() const { return std::string_view(longForm).substr(0, shortLen); }
    bool sameAs(const KeywordDef& o) const
    {
        return longForm == o.longForm && shortLen == o.shortLen && optional == o.optional &&
               maxSuffix == o.maxSuffix && anySuffix == o.anySuffix;
    }
    // Received keyword text (upper-case, suffix split off) and its suffix.
    bool matches(std::string_view upperText, bool suffixPresent, int suffix) const
    {
        if (upperText != longForm && upperText != shortForm())
            return false;
        if (suffixPresent && !anySuffix)
            return suffix >= 1 && suffix <= maxSuffix;
        return true;
    }
};

// Parses one keyword at the cursor; it ends at ':', '[', ']', '(', ')', '|' or the end of the text.
// Returns false on an illegal definition (build error 5).
bool parseKeywordDef(StrCursor& c, KeywordDef& out);
// A whole text that must be exactly one keyword (enumeration tokens).
bool parseKeywordDef(std::string_view text, KeywordDef& out);

} // namespace kestrel
