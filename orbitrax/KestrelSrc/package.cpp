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

int loadCommandSet(ParseTree& tree, std::span<const CommandRow> rows, int package, BuildError& be)
{
    for (const CommandRow& r : rows) {
        const int rc = tree.registerCommand(r.header, r.block, package, be);
        if (rc != 0)
            return rc;
    }
    return 0;
}

} // namespace kestrel
