/*
 * Picks the command rows that belong to the fitted option board and loads them into the parse tree
 * after the common tables, gathering the failures of both steps in one list.
 */
#include "orbitrax/Remote/commands/OptionCommandSets.h"

#include "orbitrax/KestrelSrc/parsetree.h"

namespace orbitrax {

namespace {
constexpr int kPackage = 1;
}

std::span<const kestrel::CommandRow> OptionCommandRows(OptionBoard board) {
    switch (board) {
        case OptionBoard::Asi:
            return AsiCommandRows();
        case OptionBoard::UnivIf:
            return UniversalCommandRows();
        case OptionBoard::BncIf:
            return BncCommandRows();
        case OptionBoard::Dhei:
            return DheiCommandRows();
        case OptionBoard::Ieee1394:
            return Ieee1394CommandRows();
        case OptionBoard::IsdbtModulator:
            return ModulatorCommandRows();
        case OptionBoard::Smpte310m:
            return Smpte310mCommandRows();
        case OptionBoard::None:
            break;
    }
    // A board of None, or a value outside the enumeration, gives an empty span, which the loader
    // skips.
    return {};
}

std::vector<TableFailure> LoadCommandTables(kestrel::ParseTree& tree, OptionBoard board) {
    // The common tables' failures are kept, and the option rows are still loaded after them.
    std::vector<TableFailure> failures = LoadCommandTables(tree);
    const auto rows = OptionCommandRows(board);
    kestrel::BuildError be;
    if (!rows.empty() && kestrel::loadCommandSet(tree, rows, kPackage, be) != 0)
        failures.push_back({"Error loading option commands", be.text});
    return failures;
}

}  // namespace orbitrax
