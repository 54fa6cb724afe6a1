/*
 * Loads and unloads command sets as numbered packages and builds the error texts for failures.
 * loadPackage checks the tree's limits, adds the package entry, registers the rows through
 * loadCommandSet, and removes the package again if a row fails. settleConflict is a pure table
 * lookup that says which of two commands at the same header wins.
 */
#include "orbitrax/KestrelSrc/package.h"

#include "orbitrax/KestrelSrc/parsetree.h"

#include <cstdio>

namespace kestrel {

const char* buildErrorText(int type)
{
    static constexpr const char* kTexts[] = {
        "Conflicting command",
        "This command has a conflicting keyword",
        "This command is conflicting with a promoted keyword",
        "Conflicting default nodes",
        "Illegal keyword definition",
        "Too many keywords in header definition",
        "System not configured for packages",
        "Can not modified a command with a FIXED CCR",
        "Both conflicting commands are specified with an INHERIT CCR rule",
        "Package conflict rule are not compatible",
        "Package ID conflicts - are you trying to load the same package twice?",
        "Too many requests occurred for loading/unloading packages",
    };
    // BUILD_UNKNOWN (13) has no entry of its own and gets the fallback text.
    if (type >= 1 && type <= 12)
        return kTexts[type - 1];
    return "Unknown parse tree error (call 555-1212)";
}

void setBuildError(BuildError& be, int type, int package, std::string_view definition)
{
    char tail[64];
    std::snprintf(tail, sizeof tail, " - In Package %d,  at  ", package);
    be.type = type;
    be.text = buildErrorText(type);
    be.text += tail;
    be.text += definition;
    be.text += '\n';
}

int settleConflict(ConflictRule existing, ConflictRule incoming)
{
    // Outcomes are 0 or -1 and build errors are positive, so one int carries both without overlap.
    constexpr int R = CONFLICT_REPLACE, S = CONFLICT_SHELVE;
    constexpr int C = BUILD_CONFLICTING_COMMAND, F = BUILD_FIXED_CCR, I = BUILD_INHERIT_CCR,
                  X = BUILD_PACKAGE_RULES;
    // Rows: existing rule; columns: incoming rule (NONE, FIXED, INHERIT, OVERRIDE).
    static constexpr int kTable[4][4] = {
        {C, X, X, X}, // NONE
        {F, F, F, F}, // FIXED
        {X, R, I, R}, // INHERIT
        {X, X, S, R}, // OVERRIDE
    };
    // The enum values are the indexes, so their order must match the table. Existing INHERIT with
    // incoming FIXED is row 2, column 1: replace. Existing OVERRIDE with incoming INHERIT is row
    // 3, column 2: shelve.
    return kTable[static_cast<int>(existing)][static_cast<int>(incoming)];
}

int loadCommandSet(ParseTree& tree, std::span<const CommandRow> rows, int package, BuildError& be)
{
    for (const CommandRow& r : rows) {
        // Rows registered before a failure are not undone here; that is left to the caller, as
        // loadPackage does.
        const int rc = tree.registerCommand(r.header, r.block, package, be);
        if (rc != 0)
            return rc;
    }
    return 0;
}

} // namespace kestrel

namespace kestrel {

int loadPackage(ParseTree& tree, int id, ConflictRule rule, std::span<const CommandRow> rows, BuildError& be)
{
    // These errors concern the package as a whole, so no header definition is named.
    auto fail = [&](int type) {
        setBuildError(be, type, id, "");
        return type;
    };
    if (tree.maxPackages() == 0)
        return fail(BUILD_NO_PACKAGES);
    if (tree.findPackage(id))
        return fail(BUILD_PACKAGE_ID);
    if (tree.packageCount() >= tree.maxPackages())
        return fail(BUILD_PACKAGE_REQUESTS);
    // Entered before its rows, which are registered with the id alone; the rule is held in this
    // entry.
    tree.addPackage(PackageEntry{id, rule});
    if (const int rc = loadCommandSet(tree, rows, id, be); rc != 0) {
        tree.removePackage(id); // all or nothing
        return rc;
    }
    return 0;
}

int unloadPackage(ParseTree& tree, int id, BuildError& be)
{
    // Clears an earlier error, so success leaves type 0.
    be = BuildError{};
    if (tree.maxPackages() == 0) {
        setBuildError(be, BUILD_NO_PACKAGES, id, "");
        return BUILD_NO_PACKAGES;
    }
    if (!tree.findPackage(id)) {
        setBuildError(be, BUILD_UNKNOWN, id, "");
        return BUILD_UNKNOWN;
    }
    tree.removePackage(id);
    return 0;
}

} // namespace kestrel
