#pragma once
// The main window's menus as data, free of any toolkit: the Play-mode menu (151) and the Record-mode menu
// (200), the option board's popup put in at position 3 with the board's changes, the tree view's pop-up
// menus, the window's accelerators and the toolbars' buttons. A face builds its widgets from these and asks
// MenuUpdateRules.h whether an item is enabled and ticked; each item's command goes to the frame as
// WM_COMMAND. Texts keep their "&" mnemonics and the "\t" before an accelerator's name.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "orbitrax/app/InstrumentState.h"
#include "orbitrax/engine/OptionInterface.h"

struct MenuItem {
    enum class Kind : uint8_t { Command, Separator, Popup };

    Kind kind = Kind::Command;
    uintptr_t id = 0;  // the command (Command items)
    std::string text;
    std::vector<MenuItem> items;  // Popup items

    bool operator==(const MenuItem&) const = default;
};

// The top-level popups of the menu bar, in order.
using MenuBarModel = std::vector<MenuItem>;

// The menu of a mode (FileList shows Record mode's) with the board's popup at position 3.
MenuBarModel MainMenu(SystemMode mode, orbitrax::OptionBoard board);
// The popup of an option board for a mode, titled with the board's name; none for no board.
std::optional<MenuItem> OptionPopup(orbitrax::OptionBoard board, bool recordMode);

// The tree view's pop-up menus: 232 on a PCR item in Play mode, 272 on the root of an ISDB-T file.
MenuItem PcrItemPopup();
MenuItem IsdbtRootPopup();

// A key of the window's accelerator table ("F9", "Ctrl+O"), and the command it gives.
struct Accelerator {
    const char* key;
    uintptr_t id;
};
const std::vector<Accelerator>& WindowAccelerators();

// A toolbar button: its command and its tool tip; display-only buttons show a state and do nothing.
struct ToolButton {
    uintptr_t id;
    const char* text;
    bool displayOnly = false;
};
// The main toolbar (128), the remote toolbar (299), the IEEE 1394 toolbar (301).
const std::vector<ToolButton>& MainToolbar();
const std::vector<ToolButton>& RemoteToolbar();
const std::vector<ToolButton>& Ieee1394Toolbar();

// Every command item of a menu, depth first (for tests and for faces that index items).
std::vector<const MenuItem*> CommandItems(const MenuBarModel& menu);
// The command item of a menu with this id, or null.
const MenuItem* FindCommand(const MenuBarModel& menu, uintptr_t id);
