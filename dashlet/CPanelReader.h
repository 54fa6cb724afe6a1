#pragma once
// The reader thread: waits for the panel's codes, reads them in chunks, turns them into key events by
// the key mode and hands those to the injector. The only reader of the port once started and the only
// user of the key mode. It ends when stopped, or when the port fails (a device that went away would
// otherwise keep every wait returning at once).

#include <thread>

#include "dashlet/CKeyDecoder.h"

namespace dashlet {

class CDashletLog;
class CFrontPanel;
class DashletUserInterface;
class KeyInjector;

class CPanelReader {
public:
    CPanelReader(CFrontPanel& panel, KeyInjector& keys, DashletUserInterface& ui, CDashletLog& log);
    ~CPanelReader();
    CPanelReader(const CPanelReader&) = delete;
    CPanelReader& operator=(const CPanelReader&) = delete;

    // Starts the thread. 0, or -errno when its wake-up event cannot be made (shown as a box; no thread).
    int Start();
    // Wakes the thread out of its wait and joins it.
    void Stop();
    bool IsRunning() const { return m_thread.joinable(); }

private:
    void Run();
    bool ReadArrivedCodes();  // false when the port failed

    CFrontPanel& m_panel;
    KeyInjector& m_keys;
    DashletUserInterface& m_ui;
    CDashletLog& m_log;
    CKeyDecoder m_decoder;
    int m_wakeFd = -1;
    std::thread m_thread;
};

}  // namespace dashlet
