/*
 * Describes the main window's menus, shortcuts and toolbars as plain data, without drawing or
 * running anything. Small helpers build items, which are nested into popups and then into a bar
 * for play or record. MainMenu picks the bar from the mode, adds the popup of the fitted option
 * board and adjusts single items. Each call builds a new tree that the caller owns, whereas the
 * shortcut and toolbar lists are shared constants. The search functions return pointers into the
 * tree they are given, so that tree has to outlive them.
 */
#include "orbitrax/app/MenuModel.h"

#include <functional>

#include "orbitrax/engine/WindowMessages.h"

using namespace orbitrax;

namespace {

MenuItem Cmd(uintptr_t id, std::string text) { return {MenuItem::Kind::Command, id, std::move(text), {}}; }
// Separators and popups both carry id 0, which is why the searches below test the kind as well as
// the id.
MenuItem Sep() { return {MenuItem::Kind::Separator, 0, {}, {}}; }
MenuItem Pop(std::string text, std::vector<MenuItem> items) {
    return {MenuItem::Kind::Popup, 0, std::move(text), std::move(items)};
}
// The id for "on" comes first; swapping the two would put each label on the opposite command.
MenuItem OnOff(std::string text, uintptr_t on, uintptr_t off) {
    return Pop(std::move(text), {Cmd(on, "O&n"), Cmd(off, "O&ff")});
}

// The option popups' pieces, shared by the boards and modes that have them.
MenuItem AsiFormat(std::string text, uintptr_t byte, uintptr_t packet) {
    return Pop(std::move(text), {Cmd(byte, "&Byte"), Cmd(packet, "&Packet")});
}
MenuItem ThroughOut() { return OnOff("&Through Out", kCmdThroughOutOn, kCmdThroughOutOff); }
MenuItem UsePsync() { return OnOff("&Use Psync", kCmdUsePsyncOn, kCmdUsePsyncOff); }
// LVDS is added on request: the Univ I/F board passes true, the BNC I/F board false.
MenuItem Level(bool lvds) {
    MenuItem m = Pop("&Level", {Cmd(kCmdLevelEcl, "&ECL"), Cmd(kCmdLevelTtl, "&TTL")});
    if (lvds) m.items.push_back(Cmd(kCmdLevelLvds, "&LVDS"));
    return m;
}
MenuItem Format() { return Pop("&Format", {Cmd(kCmdFormatParallel, "&Parallel"), Cmd(kCmdFormatSerial, "&Serial")}); }
MenuItem ClockEdge() { return Pop("&Clock", {Cmd(kCmdClockRise, "&Rise"), Cmd(kCmdClockFall, "&Fall")}); }
MenuItem BusReset() { return Cmd(kCmdBusReset, "Bus &Reset"); }
// Lists all three ports; OptionPopup takes the 16VSB one out again before the popup is handed on.
MenuItem Port310m() {
    return Pop("&Port", {Cmd(kCmdPortAsi, "&ASI"), Cmd(kCmdPort8Vsb, "310M &8VSB"), Cmd(kCmdPort16Vsb, "310M &16VSB")});
}

// Holds functions instead of finished items, so each request gets its own copy and a caller can
// delete or rename entries without changing the shared table.
struct BoardPopups {
    OptionBoard board;
    const char* title;
    std::function<std::vector<MenuItem>()> play;    // resource 209, 208, 213, 217, 280, 281, 345
    std::function<std::vector<MenuItem>()> record;  // resource 221, 214, 215, 222, 279, 282, 346
};

// One row per board that has a popup. A board without a row simply gets none, so supporting
// another board starts with a row here.
const std::vector<BoardPopups>& Boards() {
    static const std::vector<BoardPopups> boards = {
        {OptionBoard::Asi, "&ASI", [] { return std::vector{AsiFormat("&Format", kCmdAsiByte, kCmdAsiPacket), ThroughOut()}; },
         [] { return std::vector{ThroughOut()}; }},
        {OptionBoard::UnivIf, "U&niv I/F", [] { return std::vector{Level(true), Format(), ClockEdge()}; },
         [] {
             // Recording keeps the three popups of the play side and adds the input's Psync,
             // receive and termination choices.
             return std::vector{Level(true), Format(), ClockEdge(), UsePsync(),
                                Pop("&Receive", {Cmd(kCmdSingleEnd, "&Single End"), Cmd(kCmdDifferential, "&Differential")}),
                                OnOff("T&ermination", kCmdTerminationOn, kCmdTerminationOff)};
         }},
        {OptionBoard::BncIf, "&BNC I/F", [] { return std::vector{Level(false), ClockEdge()}; },
         [] { return std::vector{Level(false), ClockEdge(), UsePsync()}; }},
        {OptionBoard::Dhei, "&DHEI", [] { return std::vector{ThroughOut()}; },
         [] {
             return std::vector{
                 Pop("&Input Port", {Cmd(kCmdExpansionIn, "Expansion &In"), Cmd(kCmdExpansionOut, "Expansion &Out")}),
                 ThroughOut()};
         }},
        {OptionBoard::Ieee1394, "ASI/&1394",
         [] {
             return std::vector{AsiFormat("ASI &Format", kCmd1394AsiByte, kCmd1394AsiPacket),
                                Pop("1394 &Mode", {Cmd(kCmdPtoPConnect, "PtoP &Connect...")}), BusReset()};
         },
         [] {
             // Probe is offered for recording alone, while the connect command and the bus reset
             // appear in both modes.
             return std::vector{Pop("&Input Port", {Cmd(kCmd1394InputAsi, "&ASI"), Cmd(kCmd1394Input1394, "&1394")}),
                                OnOff("&Partial TS", kCmdPartialTsOn, kCmdPartialTsOff),
                                Pop("1394 &Mode", {Cmd(kCmdPtoPConnect, "PtoP &Connect..."), Cmd(kCmdProbe, "&Probe...")}),
                                BusReset()};
         }},
        {OptionBoard::IsdbtModulator, "&ISDB-T/ASI",
         [] {
             // The RF parameter command is common to both modes; the ASI format and calibration
             // belong to play, the clock source to record.
             return std::vector{AsiFormat("ASI &Format", kCmdModulatorAsiByte, kCmdModulatorAsiPacket),
                                Cmd(kCmdRfParameter, "&RF Parameter..."), Cmd(kCmdCalibration, "&Calibration...")};
         },
         [] { return std::vector{Cmd(kCmdRfParameter, "&RF Parameter..."), Cmd(kCmdRfClockSource, "RF Clock &Source...")}; }},
        {OptionBoard::Smpte310m, "ASI/&310M",
         [] { return std::vector{Port310m(), AsiFormat("ASI &Format", kCmd310mAsiByte, kCmd310mAsiPacket)}; },
         [] { return std::vector{Port310m()}; }},
    };
    return boards;
}

// Removes every command with this id at any depth. The current level is cleared first, then the
// survivors' children are searched. Popups and separators are never erased, so a popup that loses
// its last command would stay behind empty.
void DeleteCommand(std::vector<MenuItem>& items, uintptr_t id) {
    std::erase_if(items, [id](const MenuItem& m) { return m.kind == MenuItem::Kind::Command && m.id == id; });
    for (auto& m : items) DeleteCommand(m.items, id);
}

// Depth-first search for the first command with this id, or null. The pointer leads into the tree
// and is lost once items are inserted or erased around it, so use it at once, as MainMenu does for
// the relabelled source item.
MenuItem* FindMutable(std::vector<MenuItem>& items, uintptr_t id) {
    for (auto& m : items) {
        if (m.kind == MenuItem::Kind::Command && m.id == id) return &m;
        if (MenuItem* found = FindMutable(m.items, id)) return found;
    }
    return nullptr;
}

MenuItem FileExitItems(std::vector<MenuItem> first) {
    // The elements of a braced list are const, so the loop takes each by value and moves that copy
    // into the menu.
    for (MenuItem m : {Sep(), Cmd(kCmdMinimize, "&Minimize"), Cmd(kCmdShutdown, "Shut&down"), Cmd(kCmdExit, "E&xit")})
        first.push_back(std::move(m));
    return Pop("&File", std::move(first));
}

// The last entry leads to the other mode: the play bar passes the record command and the record
// bar the play command.
MenuItem ViewMenu(MenuItem modeSwitch) {
    return Pop("&View", {Cmd(kCmdToolbar, "&Toolbar"), Sep(), Cmd(kCmdCommunication, "&Communication..."),
                         Cmd(kCmdStatus, "&Status..."), Sep(), std::move(modeSwitch)});
}

// Has to stay at three popups, as MainMenu places the option popup by position. The packet sizes
// offered are 188, 204, 208 and Non TS; the 192 that IsOutputPacketSize also accepts has no item.
MenuBarModel PlayMenu() {
    return {
        FileExitItems({Cmd(kCmdOpen, "&Open..."), Sep(), Cmd(kCmdLoadPreset, "&Load Preset...\tCtrl+O"),
                       Cmd(kCmdSavePreset, "&Save Preset..."), Sep(), Cmd(kCmdRecentFile, "Recent File")}),
        ViewMenu(Cmd(kCmdRecordMode, "&Record")),
        Pop("&Play",
            {Pop("Packet &Size", {Cmd(kCmdPacket188, "&188"), Cmd(kCmdPacket204, "20&4"), Cmd(kCmdPacket208, "20&8"),
                                  Cmd(kCmdPacketNonTs, "&Non TS")}),
             Cmd(kCmdClock, "&Clock..."), OnOff("&Update", kCmdUpdateOn, kCmdUpdateOff),
             Pop("S&ync", {Cmd(kCmdSyncTsPacket, "&TS Packet"), Cmd(kCmdSyncSuperFrame, "&SF"),
                           Cmd(kCmdSyncNonTs, "&Non TS...")}),
             Cmd(kCmdPcrInitial, "&PCR Initial Value..."), Sep(),
             Pop("S&ource", {Cmd(kCmdSourceRam, "&RAM"), Cmd(kCmdSourceDisk, "&Disk")}),
             OnOff("&Loop", kCmdLoopOn, kCmdLoopOff), Cmd(kCmdStartStop, "Sta&rt/Stop..."),
             OnOff("&Auto Play", kCmdAutoPlayOn, kCmdAutoPlayOff), Cmd(kCmdTimer, "&Timer Play..."), Sep(),
             Cmd(kCmdOther, "&Other...")}),
    };
}

// Also three popups, for the same reason. Over Write and New File are the two values of one
// setting, placed directly in the File menu. The Memory items have ids of their own, though
// CommandTable.cpp ties them to the same flag as the play side's Source items.
MenuBarModel RecordMenu() {
    return {
        FileExitItems({Cmd(kCmdRecordSave, "&Save..."), Cmd(kCmdOverwrite, "&Over Write"),
                       Cmd(kCmdNewFile, "&New File"), Sep(), Cmd(kCmdLoadPreset, "&Load Preset...\tCtrl+O"),
                       Cmd(kCmdSavePreset, "&Save Preset...")}),
        ViewMenu(Cmd(kCmdPlayMode, "&Play")),
        Pop("&Record", {Pop("&Source", {Cmd(kCmdSourceSpi, "&SPI"), Cmd(kCmdSourceOption, "Option I/F")}),
                        Pop("&Memory", {Cmd(kCmdRecordRam, "&RAM"), Cmd(kCmdRecordDisk, "&Disk")}),
                        Cmd(kCmdTarget, "&Target..."), Cmd(kCmdTimer, "Ti&mer Record..."), Sep(),
                        Cmd(kCmdOther, "&Other...")}),
    };
}

// Visits items from top to bottom and each popup's children in its place, so the result follows
// the order on screen. Popups and separators are passed through but not listed.
void CollectCommands(const std::vector<MenuItem>& items, std::vector<const MenuItem*>& out) {
    for (const auto& m : items) {
        if (m.kind == MenuItem::Kind::Command) out.push_back(&m);
        CollectCommands(m.items, out);
    }
}

}  // namespace

std::optional<MenuItem> OptionPopup(OptionBoard board, bool recordMode) {
    for (const auto& b : Boards()) {
        if (b.board != board) continue;
        MenuItem popup = Pop(b.title, recordMode ? b.record() : b.play());
        // The 16VSB port is not offered on this board.
        if (board == OptionBoard::Smpte310m) DeleteCommand(popup.items, kCmdPort16Vsb);
        return popup;
    }
    return std::nullopt;
}

// Any mode but Play gets the record bar, so a file-list run shows it too. The option popup goes in
// at index 3, behind File, View and Play or Record; a bar with fewer than three popups would make
// that position invalid. The modulator's relabelling relies on RecordMenu containing
// kCmdSourceOption, since the search result is used without a null check.
MenuBarModel MainMenu(SystemMode mode, OptionBoard board) {
    const bool record = mode != SystemMode::Play;
    MenuBarModel menu = record ? RecordMenu() : PlayMenu();
    if (std::optional<MenuItem> popup = OptionPopup(board, record)) menu.insert(menu.begin() + 3, std::move(*popup));
    // The modulator's record input is its ASI port.
    if (record && board == OptionBoard::IsdbtModulator) FindMutable(menu, kCmdSourceOption)->text = "&ASI";
    if (board == OptionBoard::Smpte310m) DeleteCommand(menu, kCmdPort16Vsb);
    return menu;
}

// This popup and the next stand outside the bars, so FindCommand on a MainMenu result does not
// find their commands.
MenuItem PcrItemPopup() { return Pop("", {Cmd(kCmdPcrAccuracy, "&PCR Accuracy Variation...")}); }

MenuItem IsdbtRootPopup() { return Pop("", {Cmd(kCmdIsdbtInformation, "Show ISDB-T Information...")}); }

// The "\tCtrl+O" in the menu texts is just a label; the key is bound here. A changed shortcut
// needs both this list and the Load Preset items of the two bars.
const std::vector<Accelerator>& WindowAccelerators() {
    static const std::vector<Accelerator> keys = {
        {"F9", kCmdPlay},        {"F10", kCmdRecord}, {"F11", kCmdStop},
        {"Ctrl+O", kCmdLoadPreset}, {"Ctrl+N", kCmdNew}, {"Ctrl+S", kCmdSave},
    };
    return keys;
}

const std::vector<ToolButton>& MainToolbar() {
    static const std::vector<ToolButton> buttons = {
        {kCmdOpen, "Open"}, {kCmdPlay, "Play (F9)"}, {kCmdRecord, "Record (F10)"}, {kCmdStop, "Stop (F11)"},
    };
    return buttons;
}

const std::vector<ToolButton>& RemoteToolbar() {
    static const std::vector<ToolButton> buttons = {
        {kCmdLocalLockout, "Local Lockout", true},
        {kCmdRemote, "Remote", true},
    };
    return buttons;
}

// PtoP and Probe reuse the ids of the board's popup, so button and menu item send the same
// command.
const std::vector<ToolButton>& Ieee1394Toolbar() {
    static const std::vector<ToolButton> buttons = {
        {kCmd1394Connection, "IEEE1394 Connection"},
        {kCmdPtoPConnect, "PtoP"},
        {kCmdProbe, "Probe"},
    };
    return buttons;
}

// The pointers stay valid while the menu exists unchanged. Do not keep the result of a call made
// on a temporary bar.
std::vector<const MenuItem*> CommandItems(const MenuBarModel& menu) {
    std::vector<const MenuItem*> out;
    CollectCommands(menu, out);
    return out;
}

// Collects the whole bar on each call and returns the first match in menu order, or null when this
// mode or board does not offer the command.
const MenuItem* FindCommand(const MenuBarModel& menu, uintptr_t id) {
    for (const MenuItem* m : CommandItems(menu)) {
        if (m->id == id) return m;
    }
    return nullptr;
}
