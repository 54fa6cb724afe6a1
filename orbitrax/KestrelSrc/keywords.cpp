/*
 * Turns the characters of one received keyword into upper-case text and a numeric suffix.
 * Characters are checked first, then the total length with digits included, then the suffix
 * length, so the earliest failing check picks the error.
 */
#include "orbitrax/KestrelSrc/keywords.h"

#include "orbitrax/KestrelSrc/utils.h"

namespace kestrel {

int parseKeyword(std::string_view s, Keyword& out, ErrorInfo& err)
{
    out = Keyword{};
    if (s.empty()) {
        err.set(-102, "Illegal header");
        return -1;
    }
    if (!isAlpha(s[0]) && s[0] != '*') {
        err.set(-102, "Illegal leading character in keyword");
        return -1;
    }
    for (size_t i = 1; i < s.size(); ++i) {
        if (!isAlnum(s[i]) && s[i] != '_' && s[i] != '*') {
            err.set(-102, "Illegal character in keyword");
            return -1;
        }
    }
    if (s.size() > Keyword::kMaxChars) {
        err.set(-112, "Keyword exceeds 12 characters");
        return -1;
    }
    size_t digits = 0;
    // Stops one short of the start, so the text keeps at least one character: "SLOT12" gives text
    // "SLOT" and suffix 12.
    while (digits < s.size() - 1 && isDigit(s[s.size() - 1 - digits]))
        ++digits;
    // Six digits at most keep v below within int.
    if (digits > 6) {
        err.set(-112, "Suffix too long");
        return -1;
    }
    out.len = s.size() - digits;
    for (size_t i = 0; i < out.len; ++i)
        out.text[i] = toUpper(s[i]);
    if (digits) {
        int v = 0;
        for (size_t i = out.len; i < s.size(); ++i)
            v = v * 10 + (s[i] - '0');
        out.suffix = v;
        out.suffixPresent = true;
    }
    return 0;
}

} // namespace kestrel
