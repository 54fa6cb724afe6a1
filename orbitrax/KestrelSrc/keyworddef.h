#pragma once
// Keyword definitions of the command tables ("CLOCk", "[:NEXT]", "SLOT8", "I1394I", "SOURce(|:SRC)")
// and the match of a received keyword against one (SCPI 1999 vol. 1, 6.2.1: long form or exact short
// form).
#include "orbitrax/KestrelSrc/utils.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

struct KeywordDef {
    static constexpr size_t kMaxChars = 12;
    static constexpr size_t kMaxAliases = 10;

    std::string longForm; // upper-case
    size_t shortLen = 0;
    bool optional = false;
    int maxSuffix = 1;       // 1 when no suffix digits were written
    bool suffixRule = false; // digits were written at the end
    bool anySuffix = false;  // the definition ended in '?'
    std::string text;        // as written, for help output
    // Alternatives written as "(|:ALTernative|:OTHer)" after the keyword; each matches on its own
    // terms. Aliases carry no aliases of their own.
    std::vector<KeywordDef> aliases;

    std::string_view shortForm() const { return std::string_view(longForm).substr(0, shortLen); }
    bool sameAs(const KeywordDef& o) const
    {
        return longForm == o.longForm && shortLen == o.shortLen && optional == o.optional &&
               maxSuffix == o.maxSuffix && anySuffix == o.anySuffix && aliases.size() == o.aliases.size() &&
               std::equal(aliases.begin(), aliases.end(), o.aliases.begin(),
                          [](const KeywordDef& a, const KeywordDef& b) { return a.sameAs(b); });
    }
    // Received keyword text (upper-case, suffix split off) and its suffix.
    bool matches(std::string_view upperText, bool suffixPresent, int suffix) const
    {
        if (matchesOwn(upperText, suffixPresent, suffix))
            return true;
        for (const KeywordDef& a : aliases)
            if (a.matchesOwn(upperText, suffixPresent, suffix))
                return true;
        return false;
    }
    // A received keyword could match both definitions (any of their forms, aliases included).
    bool conflictsWith(const KeywordDef& o) const;
    // Every received keyword that matches o also matches this definition (a default node's keyword
    // that this one would make unreachable).
    bool covers(const KeywordDef& o) const
    {
        return longForm == o.longForm && shortLen == o.shortLen &&
               (anySuffix || (!o.anySuffix && maxSuffix >= o.maxSuffix));
    }

private:
    bool matchesOwn(std::string_view upperText, bool suffixPresent, int suffix) const
    {
        if (upperText != longForm && upperText != shortForm())
            return false;
        if (suffixPresent && !anySuffix)
            return suffix >= 1 && suffix <= maxSuffix;
        return true;
    }
};

// Parses one keyword at the cursor with its alias list, if any; it ends at ':', '[', ']', '|' or the
// end of the text. Returns false on an illegal definition (build error 5).
bool parseKeywordDef(StrCursor& c, KeywordDef& out);
// A whole text that must be exactly one keyword (enumeration tokens).
bool parseKeywordDef(std::string_view text, KeywordDef& out);

} // namespace kestrel
