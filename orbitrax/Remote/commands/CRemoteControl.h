#pragma once
// The remote-control subsystem of one process: the remote main thread with the command processor over
// the TCP transport, started by the application after the last state and stopped at its end, restarted
// on a new port. It also runs start-up program messages (--scpi) through the same commands, and takes
// the errors of remotely started runs into the remote error queue and the log file.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "orbitrax/Remote/NetworkDriver/NetworkDriver.h"
#include "orbitrax/Remote/commands/RemoteHost.h"

class CInstrument;
namespace kestrel {
class StatusHandler;
}
namespace platform {
class MessageQueue;
}

namespace orbitrax {

struct RemoteControlOptions {
    // Empty: every local address (control over the LAN); e.g. "127.0.0.1" keeps it on this machine.
    std::string bindAddress;
    std::function<BoardVersions()> mainBoardVersions;
    std::function<int(int values[5])> optionVersions;
    // A table that fails to load: the caption and the build error (a message box in the program).
    std::function<void(const char* caption, const std::string& text)> tableFailure;
    // The transport's progress and failure lines (default: standard output and error).
    NetworkDriver::LineSink lines;
};

class CRemoteControl {
public:
    CRemoteControl(CInstrument& instrument, platform::MessageQueue* window, RemoteControlOptions options);
    ~CRemoteControl();
    CRemoteControl(const CRemoteControl&) = delete;
    CRemoteControl& operator=(const CRemoteControl&) = delete;

    // Starts the remote main thread with the instrument's socket settings and returns once the server
    // is listening (0) or could not be opened (-1: "Unable to open GPIB driver"; off until a restart).
    int Start();
    // Ends the client connection, the listening socket and every thread of the subsystem. The main
    // window keeps being served meanwhile when called on its thread.
    void Stop();
    void Restart();
    bool Listening() const { return m_port.load() > 0; }
    int Port() const { return m_port.load(); }

    // An error of a remotely started run: -200 with the text into the error queue of the running
    // subsystem (when it runs) and one line into the log file ("Log file error" queued when that fails).
    void ReportRemoteError(const std::string& text);

    // Program messages run through the command set on the calling thread (the main thread at
    // start-up); every response line and every error goes to out. Returns the number of errors.
    int RunMessages(const std::vector<std::string>& messages, std::ostream& out);

private:
    void MainThread(std::shared_ptr<std::atomic<int>> opened);
    RemoteHost MakeHost(NetworkDriver* transport, platform::Event* halt);
    void ReportToStatus(const kestrel::ErrorInfo& e);

    CInstrument& m_instrument;
    platform::MessageQueue* m_window;
    RemoteControlOptions m_options;

    std::thread m_thread;
    std::atomic<bool> m_finished{true};
    std::atomic<int> m_port{0};
    std::mutex m_lock; // the running driver and status handler
    NetworkDriver* m_driver = nullptr;
    kestrel::StatusHandler* m_status = nullptr;
};

} // namespace orbitrax
