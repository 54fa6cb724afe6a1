#pragma once
// The canonical header of a command, as *LRN? writes it: short forms, upper-case, optional
// keywords left out unless their suffix is not 1, suffixes only where the definition has a rule
// or the value exceeds 1.
#include <string>
#include <vector>

namespace kestrel {

struct Header;
struct TreeNode;

struct CanonicalHead {
    std::vector<std::string> keywords; // each with its suffix digits

    // Keyword i onward joined by ':' (with a leading ':' when from 0 and absolute).
    std::string text(size_t from, bool leadingColon) const;
};

// The nodes from the root's child down to node.
std::vector<const TreeNode*> pathOf(const TreeNode* node);
// Canonical head of the path with the given suffix per path node; also fills header (the
// matched-header form handed to the query handler).
CanonicalHead canonicalHead(const std::vector<const TreeNode*>& path, const std::vector<int>& suffixes, Header& header);

} // namespace kestrel
