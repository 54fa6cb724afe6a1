/*
 * Parses keyword definitions such as "INTernal" into an upper-case long form, a short-form length
 * and suffix rules, and compares definitions for clashes. parseOneKeyword() handles a single
 * keyword; parseKeywordDef() adds the alias list in parentheses. The cursor version stops after
 * the keyword so that a header definition can go on from there, while the text version demands
 * that nothing is left.
 */
#include "orbitrax/KestrelSrc/keyworddef.h"

namespace kestrel {

namespace {

bool endsKeyword(char ch)
{
    return ch == '\0' || ch == ':' || ch == '[' || ch == ']' || ch == '(' || ch == ')' || ch == '|';
}

// "OUTPut4" gives the long form OUTPUT, a short length of 4 and a maximum suffix of 4.
bool parseOneKeyword(StrCursor& c, KeywordDef& out)
{
    out = KeywordDef{};
    const size_t start = c.pos();
    char ch = c.peek();
    if (!isUpper(ch) && ch != '*')
        return false;
    out.longForm.push_back(c.next());
    size_t count = 1;
    bool inLong = false; // a lower-case letter has been seen
    for (;;) {
        ch = c.peek();
        if (endsKeyword(ch))
            break;
        if (isDigit(ch)) {
            size_t run = 0;
            while (isDigit(c.peek(run)))
                ++run;
            const char after = c.peek(run);
            // Digits inside a name are followed by more of it: "RS232C" keeps 232 as part of the
            // name, whereas "CH2" ends in a suffix. Once lower case has begun, an upper-case
            // letter cannot continue the name.
            const bool belongs = inLong ? (isLower(after) || after == '_')
                                        : (isUpper(after) || isLower(after) || after == '_');
            if (!belongs) {
                // Trailing digits: the maximum suffix.
                if (!endsKeyword(after) || count + run > KeywordDef::kMaxChars || run > 9)
                    return false;
                int v = 0;
                for (size_t i = 0; i < run; ++i)
                    v = v * 10 + (c.next() - '0');
                // A suffix of 0 is consumed but sets no rule.
                if (v > 0) {
                    out.maxSuffix = v;
                    out.suffixRule = true;
                }
                break;
            }
            for (size_t i = 0; i < run; ++i)
                out.longForm.push_back(c.next());
            count += run;
        } else if (ch == '?') {
            c.next();
            out.anySuffix = true;
            if (!endsKeyword(c.peek()))
                return false;
            break;
        } else if (isUpper(ch)) {
            // Upper case after lower case is refused, since the short form must be the start of
            // the long one.
            if (inLong)
                return false;
            out.longForm.push_back(c.next());
            ++count;
        } else if (isLower(ch)) {
            if (!inLong) {
                inLong = true;
                // Recorded before the letter is appended, so it counts just the characters ahead
                // of it.
                out.shortLen = out.longForm.size();
            }
            out.longForm.push_back(toUpper(c.next()));
            ++count;
        } else if (ch == '_') {
            out.longForm.push_back(c.next());
            ++count;
        } else {
            return false;
        }
        if (count > KeywordDef::kMaxChars)
            return false;
    }
    // Without lower case, as in "*IDN", both forms are the same.
    if (!inLong)
        out.shortLen = out.longForm.size();
    out.text = std::string(c.text().substr(start, c.pos() - start));
    return true;
}

// The crossed comparisons catch "INT" against "INTernal", where one's long form is the other's
// short form.
bool sameForms(const KeywordDef& a, const KeywordDef& b)
{
    return a.longForm == b.longForm || a.shortForm() == b.shortForm() || a.longForm == b.shortForm() ||
           a.shortForm() == b.longForm;
}

} // namespace

// On failure the cursor has moved and out may be partly filled, so neither should be used further.
bool parseKeywordDef(StrCursor& c, KeywordDef& out)
{
    const size_t start = c.pos();
    if (!parseOneKeyword(c, out))
        return false;
    if (c.peek() != '(')
        return true;
    // "(|:ALTernative|:OTHer)": every alternative is introduced by "|:".
    c.next();
    do {
        if (c.next() != '|' || c.next() != ':' || out.aliases.size() == KeywordDef::kMaxAliases)
            return false;
        KeywordDef alias;
        // Common commands can neither have aliases nor be one.
        if (!parseOneKeyword(c, alias) || alias.longForm[0] == '*' || out.longForm[0] == '*')
            return false;
        out.aliases.push_back(std::move(alias));
    } while (c.peek() == '|');
    if (c.next() != ')')
        return false;
    // Replaces the text set for the first keyword, so that it includes the alias list.
    out.text = std::string(c.text().substr(start, c.pos() - start));
    return true;
}

// Compares both keywords and all their aliases with each other by name only; suffix rules and the
// optional mark play no part.
bool KeywordDef::conflictsWith(const KeywordDef& o) const
{
    auto anyForm = [](const KeywordDef& k, const KeywordDef& other) {
        if (sameForms(k, other))
            return true;
        for (const KeywordDef& a : other.aliases)
            if (sameForms(k, a))
                return true;
        return false;
    };
    if (anyForm(*this, o))
        return true;
    for (const KeywordDef& a : aliases)
        if (anyForm(a, o))
            return true;
    return false;
}

bool parseKeywordDef(std::string_view text, KeywordDef& out)
{
    StrCursor c(text);
    // "ABC:DEF" fails here, because the cursor stops at the colon.
    return parseKeywordDef(c, out) && c.atEnd();
}

} // namespace kestrel
