#pragma once
// Command sets: tables of header definitions and their records, registered in order under a
// package number, and the build errors of the tree.
#include <cstddef>
#include <cstdint>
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

// How a package's command settles with a command of another package at the same header:
// OVERRIDE replaces it, INHERIT gives way to it, FIXED replaces an INHERIT command and can itself
// never be replaced. The replaced or yielding command comes back when the other package is
// unloaded. A command registered without a loaded package has no rule and conflicts with any.
enum class ConflictRule : uint8_t { NONE, FIXED, INHERIT, OVERRIDE };

struct PackageEntry {
    int id = 0;
    ConflictRule rule = ConflictRule::NONE;
};

enum ConflictOutcome { CONFLICT_REPLACE = 0, CONFLICT_SHELVE = -1 };
// CONFLICT_REPLACE, CONFLICT_SHELVE or the build-error type for a command of rule incoming meeting
// one of rule existing (of another package).
int settleConflict(ConflictRule existing, ConflictRule incoming);

struct CommandRow {
    const char* header;
    const ActionBlock* block;
};

// Registers the rows in order and stops at the first failure. Returns 0 or the build-error type.
int loadCommandSet(ParseTree& tree, std::span<const CommandRow> rows, int package, BuildError& be);

// Loads the rows as package id with a conflict rule; all or nothing. Needs a tree configured for
// packages (7); refuses an id already loaded (11) and a load beyond the configured count (12).
int loadPackage(ParseTree& tree, int id, ConflictRule rule, std::span<const CommandRow> rows, BuildError& be);
// Unloads a package: its commands go, the ones it replaced come back.
int unloadPackage(ParseTree& tree, int id, BuildError& be);

} // namespace kestrel
