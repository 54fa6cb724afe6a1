#pragma once
// The command tree: keyword definitions as nodes, commands bound to nodes, children in
// registration order (SCPI 1999 vol. 1, 6.2: header tree, default nodes, relative paths).
#include "orbitrax/KestrelSrc/headers.h"
#include "orbitrax/KestrelSrc/keyworddef.h"
#include "orbitrax/KestrelSrc/package.h"

#include <memory>
#include <string_view>
#include <vector>

namespace kestrel {

class ActionBlock;

struct Binding {
    const ActionBlock* command = nullptr;
    int package = 0;
};

struct TreeNode {
    KeywordDef def;
    const ActionBlock* command = nullptr; // the active binding
    int package = 0;
    // Commands of other packages at this node that are not active: the last one comes back when
    // the active package is unloaded.
    std::vector<Binding> shelved;
    TreeNode* parent = nullptr;
    std::vector<std::unique_ptr<TreeNode>> children;

    // The default node under this one: its optional child (a node has at most one).
    const TreeNode* optionalChild() const;
};

class ParseTree {
public:
    ParseTree() = default;
    ParseTree(const ParseTree&) = delete;
    ParseTree& operator=(const ParseTree&) = delete;

    // Registers a command under its definition text. Returns 0, or the build-error type with be
    // filled; a failed registration leaves the tree as it was. A command met at the same node is
    // settled by the conflict rules of the two packages (see package.h).
    int registerCommand(std::string_view definition, const ActionBlock* block, int package, BuildError& be);

    // Packages loaded with a conflict rule (package.h). Not configured (0) by default: plain
    // registrations work without it.
    void configurePackages(size_t maxLoaded) { m_maxPackages = maxLoaded; }
    size_t maxPackages() const { return m_maxPackages; }
    const PackageEntry* findPackage(int id) const;
    size_t packageCount() const { return m_packages.size(); }
    void addPackage(const PackageEntry& p) { m_packages.push_back(p); }
    // Unbinds every command of the package (shelved ones come back), drops nodes left empty and
    // forgets the package. Nodes may go: not while a command processor is inside a message.
    void removePackage(int id);

    const TreeNode* root() const { return &m_root; }

    // The node reached by the header's last keyword from start, or null. With defaultSuffix the
    // received suffixes are ignored.
    const TreeNode* walk(const Header& h, const TreeNode* start, bool defaultSuffix) const;
    // A node without a command resolves to the first command down its optional children.
    static const TreeNode* resolve(const TreeNode* n);

private:
    ConflictRule ruleOf(int package) const;
    // Build error 3 when a new node's keyword can be confused with one promoted through a default
    // node, else 0.
    int promotedConflict(const TreeNode* added) const;

    TreeNode m_root;
    std::vector<PackageEntry> m_packages;
    size_t m_maxPackages = 0;
};

} // namespace kestrel
