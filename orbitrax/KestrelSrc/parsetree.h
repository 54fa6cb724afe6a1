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

struct TreeNode {
    KeywordDef def;
    const ActionBlock* command = nullptr;
    int package = 0;
    TreeNode* parent = nullptr;
    std::vector<std::unique_ptr<TreeNode>> children;

    // The default node under this one: the last optional child registered.
    const TreeNode* optionalChild() const;
};

class ParseTree {
public:
    ParseTree() = default;
    ParseTree(const ParseTree&) = delete;
    ParseTree& operator=(const ParseTree&) = delete;

    // Registers a command under its definition text. Returns 0, or the build-error type with be
    // filled; a failed registration leaves the tree as it was.
    int registerCommand(std::string_view definition, const ActionBlock* block, int package, BuildError& be);

    const TreeNode* root() const { return &m_root; }

    // The node reached by the header's last keyword from start, or null. With defaultSuffix the
    // received suffixes are ignored.
    const TreeNode* walk(const Header& h, const TreeNode* start, bool defaultSuffix) const;
    // A node without a command resolves to the first command down its optional children.
    static const TreeNode* resolve(const TreeNode* n);

private:
    TreeNode m_root;
};

} // namespace kestrel
