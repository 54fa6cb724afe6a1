#pragma once
// The commands that set one setting, as one table: the command id, the setter it performs on the
// instrument, and the tick that shows the setting in the menu. The frame performs a row's setter for its
// command; the update rules tick a row's item from its tick. Commands that open a dialog or do more than
// one setting are the frame's own (CMenuCommands).

#include <cstdint>
#include <vector>

#include "orbitrax/app/MenuUpdateRules.h"

class CInstrument;

struct SettingCommand {
    uintptr_t id;
    int (*apply)(CInstrument&);            // 0 or the setter's negative code
    bool (*ticked)(const MenuContext&);
};

const std::vector<SettingCommand>& SettingCommands();
// The row of a command, or null.
const SettingCommand* FindSettingCommand(uintptr_t id);
