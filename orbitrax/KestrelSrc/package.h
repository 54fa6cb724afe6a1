#pragma once
// Command sets: tables of header definitions and their records, registered in order under a
// package number, and the build errors of the tree.
#include <span>
#include <string>
#include <string_view>

namespace kestrel {

class ActionBlock;
class ParseTree;

struct BuildError {
    int type = 0; // 0 none, 1 to 12 as below, other values unknown
    std::string text;
};

enum BuildErrorType {
    BUILD_CONFLICTING_COMMAND = 1,
    BUILD_CONFLICTING_KEYWORD = 2,
    BUILD_PROMOTED_KEYWORD = 3,
    BUILD_DEFAULT_NODES = 4,
    BUILD_ILLEGAL_KEYWORD = 5,
    BUILD_TOO_MANY_KEYWORDS = 6,
    BUILD_NO_PACKAGES = 7,
    BUILD_FIXED_CCR = 8,
    BUILD_INHERIT_CCR = 9,
    BUILD_PACKAGE_RULES = 10,
    BUILD_PACKAGE_ID = 11,
    BUILD_PACKAGE_REQUESTS = 12,
    BUILD_UNKNOWN = 13,
};

const char* buildErrorText(int type);
// "<text> - In Package <n>,  at  <definition>\n"
void setBuildError(BuildError& be, int type, int package, std::string_view definition);

struct CommandRow {
    const char* header;
    const ActionBlock* block;
};

// Registers the rows in order and stops at the first failure. Returns 0 or the build-error type.
int loadCommandSet(ParseTree& tree, std::span<const CommandRow> rows, int package, BuildError& be);

} // namespace kestrel
