#include "orbitrax/KestrelSrc/headerdef.h"

namespace kestrel {

int parseHeaderDef(std::string_view text, HeaderDef& out)
{
    out.keywords.clear();
    StrCursor c(text);
    bool first = true;
    while (!c.atEnd()) {
        bool optional = false;
        if (c.peek() == '[') {
            // "[:NEXT]": the bracket is followed by ':' (a leading "[NEXT]" needs none).
            c.next();
            optional = true;
            if (c.peek() == ':')
                c.next();
            else if (!first)
                return 5;
        } else if (c.peek() == ':') {
            c.next();
        } else if (!first) {
            return 5;
        }
        KeywordDef k;
        if (!parseKeywordDef(c, k))
            return 5;
        if (optional) {
            if (c.next() != ']')
                return 5;
            k.optional = true;
        }
        // The alias list, if any, went with the keyword; nothing else may follow it here.
        if (c.peek() == '(' || c.peek() == ')' || c.peek() == '|' || c.peek() == ']')
            return 5;
        if (out.keywords.size() == HeaderDef::kMaxKeywords)
            return 6;
        out.keywords.push_back(std::move(k));
        first = false;
    }
    if (out.keywords.empty())
        return 5;
    // A common command is one keyword.
    for (size_t i = 0; i < out.keywords.size(); ++i)
        if (out.keywords[i].longForm[0] == '*' && (out.keywords.size() != 1 || out.keywords[i].optional))
            return 5;
    return 0;
}

} // namespace kestrel
