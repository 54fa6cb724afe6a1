#pragma once
// The option command sets: exactly one is loaded after the instrument table, chosen by the option type
// of the fitted board (1 ASI, 2 universal interface, 3 BNC serial, 4 DHEI, 5 IEEE 1394, 6 ISDB-T
// modulator with calibration, 7 SMPTE 310M; none for 0). Each registers the commands of its interface,
// several their own :PLAY:ASI:FORMat bound to that option's ASI output.
#include <span>
#include <vector>

#include "orbitrax/KestrelSrc/package.h"
#include "orbitrax/Remote/commands/CommandTables.h"
#include "orbitrax/engine/OptionInterface.h"

namespace orbitrax {

std::span<const kestrel::CommandRow> AsiCommandRows();
std::span<const kestrel::CommandRow> UniversalCommandRows();
std::span<const kestrel::CommandRow> BncCommandRows();
std::span<const kestrel::CommandRow> DheiCommandRows();
std::span<const kestrel::CommandRow> Ieee1394CommandRows();
std::span<const kestrel::CommandRow> ModulatorCommandRows();
std::span<const kestrel::CommandRow> Smpte310mCommandRows();

// The rows of the board's set (empty for no board).
std::span<const kestrel::CommandRow> OptionCommandRows(OptionBoard board);

// The system and instrument tables (LoadCommandTables), then the board's option set, which stops at its
// first failing row as a table does.
std::vector<TableFailure> LoadCommandTables(kestrel::ParseTree& tree, OptionBoard board);

}  // namespace orbitrax
