/*
 * Builds a tree of header keywords from command definitions and looks received headers up in it.
 * Registration follows the path that already exists, then adds the missing nodes and binds the
 * command at the last one. When another package already holds that node, the packages' conflict
 * rules decide which binding is active and which is shelved. Lookup takes two steps: walk()
 * matches the received keywords, and resolve() finds a command from the node reached.
 */
#include "orbitrax/KestrelSrc/parsetree.h"

#include "orbitrax/KestrelSrc/dtonodes.h"
#include "orbitrax/KestrelSrc/headerdef.h"
#include "orbitrax/KestrelSrc/iab.h"

namespace kestrel {

const TreeNode* TreeNode::optionalChild() const
{
    for (const auto& c : children)
        if (c->def.optional)
            return c.get();
    return nullptr;
}

namespace {

// A block may come without a pattern; one that is given has to be valid.
bool patternOk(const ParamPattern* p) { return !p || p->valid(); }

// Keywords that a received keyword at node n may reach through its default nodes.
template <typename Fn>
bool anyPromoted(const TreeNode* n, const TreeNode* except, Fn&& fn)
{
    // Looks only below the default nodes, one after another down the chain; n's own children are
    // left to the first pass of registerCommand().
    for (const TreeNode* opt = n->optionalChild(); opt; opt = opt->optionalChild())
        for (const auto& c : opt->children)
            if (c.get() != except && fn(*c))
                return true;
    return false;
}

} // namespace

// A package that was not added with addPackage() counts as having no rule, so plain registrations
// get through here.
ConflictRule ParseTree::ruleOf(int package) const
{
    const PackageEntry* p = findPackage(package);
    return p ? p->rule : ConflictRule::NONE;
}

const PackageEntry* ParseTree::findPackage(int id) const
{
    for (const PackageEntry& p : m_packages)
        if (p.id == id)
            return &p;
    return nullptr;
}

int ParseTree::promotedConflict(const TreeNode* added) const
{
    // A keyword reached through default nodes is looked for only after the keywords of the level
    // itself: it may be partly shadowed (other suffixes still reach it) but not wholly.
    const KeywordDef& k = added->def;
    // Case one: the default node was there first. With A[:B]:C registered, adding A:C finds C
    // below B.
    if (anyPromoted(added->parent, added, [&](const TreeNode& p) { return k.covers(p.def); }))
        return BUILD_PROMOTED_KEYWORD;
    // Case two: the new keyword itself lies below default nodes. With A:C registered, adding
    // A[:B]:C climbs from B and compares the new C with B's siblings.
    for (const TreeNode* n = added->parent; n->def.optional && n->parent; n = n->parent)
        for (const auto& c : n->parent->children)
            if (c.get() != n && c->def.covers(k))
                return BUILD_PROMOTED_KEYWORD;
    return 0;
}

int ParseTree::registerCommand(std::string_view definition, const ActionBlock* block, int package, BuildError& be)
{
    be = BuildError{};
    auto fail = [&](int type) {
        setBuildError(be, type, package, definition);
        return type;
    };
    HeaderDef hd;
    if (const int rc = parseHeaderDef(definition, hd); rc != 0)
        return fail(rc);
    // Checked before the tree is touched, like the definition text, so these failures need no
    // undoing.
    if (!block || !block->valid() || !patternOk(block->setPattern()) || !patternOk(block->queryPattern()))
        return fail(BUILD_UNKNOWN);
    // First pass: check the existing part of the path, so that a refused command adds no nodes.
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
            if (c->def.conflictsWith(k))
                return fail(BUILD_CONFLICTING_KEYWORD);
        }
        // From here on the path is new, so the rest of the definition has no existing siblings to
        // be compared with.
        if (!next) {
            // One default node per level, else a keyword left out could mean either.
            if (k.optional && node->optionalChild())
                return fail(BUILD_DEFAULT_NODES);
            break;
        }
        node = next;
    }
    bool shelve = false;
    // The whole path exists and its node is taken, so the packages must settle who is active.
    if (depth == hd.keywords.size() && node->command) {
        if (node->package == package)
            return fail(BUILD_CONFLICTING_COMMAND);
        const ConflictRule incoming = ruleOf(package);
        int worst = settleConflict(ruleOf(node->package), incoming);
        // The newcomer is also compared with the shelved bindings, but these can only turn the
        // outcome into an error. Whether it is shelved depends on the active binding alone.
        for (const Binding& b : node->shelved) {
            if (b.package == package)
                return fail(BUILD_CONFLICTING_COMMAND);
            const int r = settleConflict(ruleOf(b.package), incoming);
            if (r > 0 && worst <= 0)
                worst = r;
        }
        if (worst > 0)
            return fail(worst);
        shelve = worst == CONFLICT_SHELVE;
    }
    // Second pass: add what is missing; the new nodes are checked against promoted keywords and
    // taken out again when they clash.
    TreeNode* n = const_cast<TreeNode*>(node);
    TreeNode* firstAdded = nullptr;
    for (; depth < hd.keywords.size(); ++depth) {
        auto child = std::make_unique<TreeNode>();
        child->def = hd.keywords[depth];
        child->parent = n;
        n->children.push_back(std::move(child));
        n = n->children.back().get();
        if (!firstAdded)
            firstAdded = n;
        if (const int rc = promotedConflict(n); rc != 0) {
            // The first added node is its parent's last child and owns all nodes added after it,
            // so one pop removes the whole new branch.
            firstAdded->parent->children.pop_back();
            return fail(rc);
        }
    }
    if (!n->command) {
        n->command = block;
        n->package = package;
    } else if (shelve) {
        // Restoring takes from the back, so a newcomer that yields goes to the front and a
        // displaced command to the back. If B displaces A and C is then shelved, the list is C, A;
        // unloading B brings back A.
        n->shelved.insert(n->shelved.begin(), Binding{block, package});
    } else {
        n->shelved.push_back(Binding{n->command, n->package});
        n->command = block;
        n->package = package;
    }
    return 0;
}

void ParseTree::removePackage(int id)
{
    // Depth first; a node's children are settled before the node itself is judged empty.
    auto prune = [id](auto& self, TreeNode& n) -> void {
        for (auto& c : n.children)
            self(self, *c);
        std::erase_if(n.children, [](const std::unique_ptr<TreeNode>& c) {
            return !c->command && c->shelved.empty() && c->children.empty();
        });
        // Shelved bindings of the package go first, so the one restored below belongs to another
        // package.
        std::erase_if(n.shelved, [id](const Binding& b) { return b.package == id; });
        if (n.command && n.package == id) {
            n.command = nullptr;
            n.package = 0;
            if (!n.shelved.empty()) {
                n.command = n.shelved.back().command;
                n.package = n.shelved.back().package;
                n.shelved.pop_back();
            }
        }
    };
    prune(prune, m_root);
    std::erase_if(m_packages, [id](const PackageEntry& p) { return p.id == id; });
}

const TreeNode* ParseTree::walk(const Header& h, const TreeNode* start, bool defaultSuffix) const
{
    const TreeNode* node = start ? start : &m_root;
    for (size_t i = 0; i < h.count; ++i) {
        const Keyword& kw = h.keywords[i];
        const bool present = kw.suffixPresent && !defaultSuffix;
        const TreeNode* at = node;
        const TreeNode* found = nullptr;
        // The node's own children are tried first, then those of its default node, and so on down.
        // The nearest match wins and is not reconsidered if a later keyword fails.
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
    // The node may have no command of its own: SYST:ERR ends at ERRor, and resolve() goes on to
    // NEXT. An empty header gives back the start node.
    return node;
}

const TreeNode* ParseTree::resolve(const TreeNode* n)
{
    while (n && !n->command)
        n = n->optionalChild();
    return n;
}

} // namespace kestrel
