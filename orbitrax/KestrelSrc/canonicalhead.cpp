/*
 * Converts a tree node into the header that addresses it. pathOf climbs the parent links and
 * reverses the result, canonicalHead turns that path and its suffixes into short keywords plus a
 * Header, and CanonicalHead::text joins the keywords.
 */
#include "orbitrax/KestrelSrc/canonicalhead.h"

#include "orbitrax/KestrelSrc/headers.h"
#include "orbitrax/KestrelSrc/parsetree.h"

#include <algorithm>
#include <cstring>

namespace kestrel {

std::string CanonicalHead::text(size_t from, bool leadingColon) const
{
    std::string s;
    for (size_t i = from; i < keywords.size(); ++i) {
        if (i > from || leadingColon)
            s.push_back(':');
        s += keywords[i];
    }
    return s;
}

std::vector<const TreeNode*> pathOf(const TreeNode* node)
{
    std::vector<const TreeNode*> path;
    // Stops at the node without a parent, so the root is left out and a null node or the root
    // itself gives an empty path.
    for (const TreeNode* n = node; n && n->parent; n = n->parent)
        path.push_back(n);
    std::reverse(path.begin(), path.end());
    return path;
}

CanonicalHead canonicalHead(const std::vector<const TreeNode*>& path, const std::vector<int>& suffixes, Header& header)
{
    CanonicalHead ch;
    header = Header{};
    header.absolute = true;
    header.query = true;
    for (size_t i = 0; i < path.size(); ++i) {
        const KeywordDef& def = path[i]->def;
        const int suffix = i < suffixes.size() ? suffixes[i] : 1;
        if (header.count < Header::kMaxKeywords) {
            Keyword& k = header.keywords[header.count++];
            k.len = std::min(def.longForm.size(), Keyword::kMaxChars);
            std::memcpy(k.text, def.longForm.data(), k.len);
            k.suffix = suffix;
            k.suffixPresent = suffix != 1;
        }
        // Skipped in the written form only; the Header above has already received this keyword. A
        // path made up of such keywords leaves ch.keywords empty.
        if (def.optional && suffix == 1)
            continue;
        std::string kw(def.shortForm());
        if (def.suffixRule || def.anySuffix || suffix > 1)
            kw += std::to_string(suffix);
        ch.keywords.push_back(std::move(kw));
    }
    header.common = !path.empty() && path[0]->def.longForm[0] == '*';
    return ch;
}

} // namespace kestrel
