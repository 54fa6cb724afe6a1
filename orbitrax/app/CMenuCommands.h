#pragma once
// The main frame's menu commands, free of any toolkit: the settings of the command table, the file
// commands (open, presets, record file, recent files), the packet-size change that keeps the packet rate,
// the commands that open the instrument's dialogs (handed to the user interface's dialogs, which apply
// what their OK changed), the option boards' commands with their failure texts, and the state of every
// item for the face (MenuUpdateRules.h). The Play, Record and Stop keys, the mode switches and the remote
// messages are handled by their own controllers.

#include <cstdint>
#include <functional>
#include <string>

#include "orbitrax/app/CFrameFace.h"
#include "orbitrax/app/MenuModel.h"
#include "orbitrax/app/MenuUpdateRules.h"
#include "orbitrax/app/RecentFileList.h"
#include "orbitrax/app/UserInterface.h"
#include "platform/MessageQueue.h"

class CInstrument;
class CKivaDoc;

constexpr char kFileNotOpen[] = "File not open";
constexpr char kHardwareError[] = "Hardware Error";
constexpr char kExternalClockNotAllowed[] = "Clock Source: External Parallel/Serial is not allowed.";
constexpr char kSelect1394Node[] = "Please select a 1394 node.";
constexpr char kCannotDisconnect1394[] = "Cannot disconnect from 1394 node.";
constexpr char kCannotCalculateRate[] = "Error: cannot calcurate Clock Rate";

class CMenuCommands {
public:
    // The recent-file commands: the first opens the newest file, the next ones the older files.
    static constexpr uintptr_t kRecentFileLast = 57619;

    struct Hooks {
        std::function<CKivaDoc*()> document;  // null before the start-up made it
    };

    CMenuCommands(CInstrument& instrument, UserInterface& ui, CFrameFace& face,
                  platform::MessageQueue& window, Hooks hooks);

    // True when the message was one of these commands and has been handled.
    bool Handle(const platform::Message& message, intptr_t& result);

    // ---- What the face shows ----
    MenuBarModel Menu() const;
    CommandUi Query(uintptr_t id) const;
    RecentFileList& RecentFiles() { return m_recent; }
    // The tree's PCR item under the pop-up menu (its PID and the second PID of its program).
    void SetChosenPcrItem(int pid, int pid2) { m_chosenPid = pid, m_chosenPid2 = pid2; }
    void ChosenPcrItem(int& pid, int& pid2) const { pid = m_chosenPid, pid2 = m_chosenPid2; }
    // The document has opened, loaded or saved a file: into the recent list, and the views refreshed.
    void DocumentChanged();

private:
    bool OnCommand(uintptr_t id);
    void ApplySetting(int (*apply)(CInstrument&));
    void OpenDataFile(const std::string& path);
    void OnOpen();
    void OnLoadPreset(const std::string& path);
    void OnSavePreset();
    void OnSave();
    void OnRecordSave();
    void OnPacketSize(int size);
    void OnModulatorAsi(AsiFormat format);
    void On310mPort(uintptr_t id);
    void ShowError(const std::string& text) { m_ui.ShowMessage(MessageKind::Error, text); }
    CKivaDoc* Document() const { return m_hooks.document ? m_hooks.document() : nullptr; }

    CInstrument& m_instrument;
    UserInterface& m_ui;
    CFrameFace& m_face;
    platform::MessageQueue& m_window;
    Hooks m_hooks;
    RecentFileList m_recent;
    int m_chosenPid = -1;
    int m_chosenPid2 = -1;
};
