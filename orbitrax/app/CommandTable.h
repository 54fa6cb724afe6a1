#pragma once
// The commands that set one setting, as one table: the command id, the setter it performs on the
// instrument, and the tick that shows the setting in the menu. The frame performs a row's setter for its
// command; the update rules tick a row's item from its tick. The commands that open one of the instrument's
// dialogs are a second table, handed to the face's dialogs; the commands that do more than one setting
// are the frame's own (CMenuCommands).

#include <cstdint>
#include <vector>

#include "orbitrax/app/MenuUpdateRules.h"

class CInstrument;

struct SettingCommand {
    uintptr_t id;
    int (*apply)(CInstrument&);  // 0 or the setter's negative code
    bool (*ticked)(const MenuContext&);
};

const std::vector<SettingCommand>& SettingCommands();
// The row of a command, or null.
const SettingCommand* FindSettingCommand(uintptr_t id);

// The caption of the dialog a command opens ("Clock", "Target", ...), or null for a command that opens
// none of the instrument's dialogs (the file dialogs are the frame's own).
const char* DialogCommandCaption(uintptr_t id);
// Every command that opens one of the instrument's dialogs.
std::vector<uintptr_t> DialogCommandIds();
