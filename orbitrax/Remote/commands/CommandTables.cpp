#include "orbitrax/Remote/commands/CommandTables.h"

#include <vector>

#include "orbitrax/KestrelSrc/parsetree.h"

namespace orbitrax {

namespace {
constexpr int kPackage = 1;
}

std::vector<TableFailure> LoadCommandTables(kestrel::ParseTree& tree)
{
    std::vector<TableFailure> failures;
    auto load = [&](std::span<const kestrel::CommandRow> rows, const char* caption) {
        kestrel::BuildError be;
        if (kestrel::loadCommandSet(tree, rows, kPackage, be) != 0)
            failures.push_back({caption, be.text});
    };
    load(SystemTableRows(), "Error loading system commands");
    // The instrument table: :SYSTem and :DISPlay, :MMEMory, :PLAY, :RECord, :LOOPrecord, in that order,
    // stopping at its first failing row as one table does.
    kestrel::BuildError be;
    for (auto rows : {SystemCommandRows(), MemoryCommandRows(), PlayCommandRows(), PlayTimeAndStressRows(),
                      RecordCommandRows(), LoopRecordCommandRows()}) {
        if (kestrel::loadCommandSet(tree, rows, kPackage, be) != 0) {
            failures.push_back({"Error loading commands", be.text});
            break;
        }
    }
    return failures;
}

} // namespace orbitrax
