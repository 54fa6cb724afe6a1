#pragma once
// The instrument's command tables and their loading order: the system table (common and status
// commands), then the instrument table (:SYSTem, :DISPlay, :MMEMory, :PLAY, :RECord, :LOOPrecord). Each
// table registers its rows in order and stops at its first failing row; loading goes on with the next
// table. The option board's command set comes after them, as one more table of rows.
#include <span>
#include <string>
#include <vector>

#include "orbitrax/KestrelSrc/package.h"

namespace kestrel {
class ParseTree;
}

namespace orbitrax {

std::span<const kestrel::CommandRow> SystemTableRows();
std::span<const kestrel::CommandRow> SystemCommandRows();  // :SYSTem and :DISPlay
std::span<const kestrel::CommandRow> MemoryCommandRows();  // :MMEMory
std::span<const kestrel::CommandRow> PlayCommandRows();    // :PLAY
std::span<const kestrel::CommandRow>
PlayTimeAndStressRows();                                   // :PLAY:PCR:INACcuracy, :PLAY:TIMEpacket:DEFine,
                                                           // :PLAY:SSPOsition:TIME
std::span<const kestrel::CommandRow> RecordCommandRows();  // :RECord (the option inputs' own: their sets)
std::span<const kestrel::CommandRow> LoopRecordCommandRows();  // :LOOPrecord

struct TableFailure {
    const char* caption; // "Error loading system commands", "Error loading commands"
    std::string text;    // the build error
};

// Loads every table into the tree; returns the failures (empty when all loaded).
std::vector<TableFailure> LoadCommandTables(kestrel::ParseTree& tree);

} // namespace orbitrax
