#include "orbitrax/KestrelSrc/parsetree.h"

#include "orbitrax/KestrelSrc/dtonodes.h"
#include "orbitrax/KestrelSrc/headerdef.h"
#include "orbitrax/KestrelSrc/iab.h"

namespace kestrel {

const TreeNode* TreeNode::optionalChild() const
{
    for (size_t i = children.size(); i-- > 0;)
        if (children[i]->def.optional)
            return children[i].get();
    return nullptr;
}

namespace {

// Two different definitions that a received keyword could both match.
bool conflicts(const KeywordDef& a, const KeywordDef& b)
{
    return a.longForm == b.longForm || a.shortForm() == b.shortForm() || a.longForm == b.shortForm() ||
           a.shortForm() == b.longForm;
}

bool patternOk(const ParamPattern* p) { return !p || p->valid(); }

} // namespace

int ParseTree::registerCommand(std::string_view definition, const ActionBlock* block, int package, BuildError& be)
{
    be = BuildError{};
    HeaderDef hd;
    if (const int rc = parseHeaderDef(definition, hd); rc != 0) {
        setBuildError(be, rc, package, definition);
        return rc;
    }
    if (!block || !block->valid() || !patternOk(block->setPattern()) || !patternOk(block->queryPattern())) {
        setBuildError(be, BUILD_UNKNOWN, package, definition);
        return BUILD_UNKNOWN;
    }
    // First pass: check the whole path, so that a refused command adds no nodes.
    const TreeNode* node = &m_root;
    size_t depth = 0;
    for (; depth < hd.keywords.size(); ++depth) {
        const KeywordDef& k = hd.keywords[depth];
        const TreeNode* next = nullptr;
        for (const auto& c : node->children) {
            if (c->def.sameAs(k)) {
                next = c.get();
                break;
            }
            if (conflicts(c->def, k)) {
                setBuildError(be, BUILD_CONFLICTING_KEYWORD, package, definition);
                return BUILD_CONFLICTING_KEYWORD;
            }
        }
        if (!next)
            break;
        node = next;
    }
    if (depth == hd.keywords.size() && node->command) {
        setBuildError(be, BUILD_CONFLICTING_COMMAND, package, definition);
        return BUILD_CONFLICTING_COMMAND;
    }
    // Second pass: add what is missing.
    TreeNode* n = const_cast<TreeNode*>(node);
    for (; depth < hd.keywords.size(); ++depth) {
        auto child = std::make_unique<TreeNode>();
        child->def = hd.keywords[depth];
        child->parent = n;
        n->children.push_back(std::move(child));
        n = n->children.back().get();
    }
    n->command = block;
    n->package = package;
    return 0;
}

const TreeNode* ParseTree::walk(const Header& h, const TreeNode* start, bool defaultSuffix) const
{
    const TreeNode* node = start ? start : &m_root;
    for (size_t i = 0; i < h.count; ++i) {
        const Keyword& kw = h.keywords[i];
        const bool present = kw.suffixPresent && !defaultSuffix;
        const TreeNode* at = node;
        const TreeNode* found = nullptr;
        while (at && !found) {
            for (const auto& c : at->children) {
                if (c->def.matches(kw.view(), present, kw.suffix)) {
                    found = c.get();
                    break;
                }
            }
            if (!found)
                at = at->optionalChild();
        }
        if (!found)
            return nullptr;
        node = found;
    }
    return node;
}

const TreeNode* ParseTree::resolve(const TreeNode* n)
{
    while (n && !n->command)
        n = n->optionalChild();
    return n;
}

} // namespace kestrel
