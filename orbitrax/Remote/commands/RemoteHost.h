#pragma once
// What the command handlers act on: the instrument, the main window that performs whatever the user
// interface must follow, the running transport (terminators apply at once), the board's versions. One
// per run of the remote subsystem (or per start-up message run); the command processor carries it.
//
// Every handler that reads or changes the instrument does so on the main thread: the remote thread
// hands the work over with one blocking window message and waits (RunOnMain), so the instrument is
// never touched from two threads. Only waits (*OPC?) stay on the remote thread.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "orbitrax/KestrelSrc/cp.h"
#include "orbitrax/KestrelSrc/eeinfo.h"

class CInstrument;
namespace platform {
class Event;
class MessageQueue;
}

namespace orbitrax {

class NetworkDriver;

struct BoardVersions {
    int hardware = 0;
    int code = 0;
};

struct RemoteHost {
    explicit RemoteHost(CInstrument& inst) : instrument(inst) {}

    CInstrument& instrument;
    // The main window; null (tests, or no window) runs the work on the calling thread.
    platform::MessageQueue* window = nullptr;
    NetworkDriver* transport = nullptr;
    // Set when the remote subsystem stops: waits end.
    platform::Event* halt = nullptr;
    // The main board's hardware and code versions (*IDN?); the option board's (:SYSTem:OPTions?).
    std::function<BoardVersions()> mainBoardVersions;
    std::function<int(int values[5])> optionVersions; // how many values it filled

    // Runs work on the main thread and waits; false (err set to -200 "Invalid command") when the main
    // window has gone.
    bool RunOnMain(const std::function<void()>& work, kestrel::ErrorInfo& err) const;
    bool Halted() const;
};

// The host of the processor running the handler.
inline RemoteHost& HostOf(kestrel::CommandProcessor& cp) { return *static_cast<RemoteHost*>(cp.context()); }

// A handler run on the main thread (the row's slot takes OnMain<Handler> instead of Handler).
template <kestrel::CommandHandler F>
void OnMain(kestrel::CommandProcessor& cp, kestrel::DtoList& p, kestrel::Driver& d, const kestrel::Header& h,
            kestrel::ErrorInfo& e)
{
    HostOf(cp).RunOnMain([&] { F(cp, p, d, h, e); }, e);
}
template <kestrel::QueryHandler F>
void OnMainQuery(kestrel::CommandProcessor& cp, kestrel::DtoList& p, kestrel::Driver& d, const kestrel::Header& h,
                 kestrel::ErrorInfo& e, kestrel::DtoList& r)
{
    HostOf(cp).RunOnMain([&] { F(cp, p, d, h, e, r); }, e);
}

// A setter's refusal (a negative code) as -200 with the command's text; true when it refused.
bool Refused(int rc, kestrel::ErrorInfo& e, const char* text = "Invalid argument");

// A run start's refusal code with its text, and -200 with the text of a code (else "Invalid command").
struct CodeText {
    int code;
    const char* text;
};
void SetCodeError(int rc, std::span<const CodeText> texts, kestrel::ErrorInfo& e);

// A remote file or folder name resolved by the instrument (data folder, or preset folder), then kept
// inside the drive map: a name that climbs with ".." or lands on a host path outside every mapped drive
// is refused (false). Local options and the window keep native paths; only the remote side is held.
bool ResolveRemotePath(const CInstrument& inst, std::string_view name, bool preset, std::string& out);
// True when the resolved (Windows-style or native) path stays inside the mapped drives.
bool InsideDrives(std::string_view path);
// The host path of a resolved name.
std::string HostPath(std::string_view path);

} // namespace orbitrax

// Handler signatures, for the table files.
#define REMOTE_SET(name)                                                                                     \
    void name([[maybe_unused]] kestrel::CommandProcessor& cp, [[maybe_unused]] kestrel::DtoList& p,          \
              [[maybe_unused]] kestrel::Driver& d, [[maybe_unused]] const kestrel::Header& h,              \
              [[maybe_unused]] kestrel::ErrorInfo& e)
#define REMOTE_QUERY(name)                                                                                   \
    void name([[maybe_unused]] kestrel::CommandProcessor& cp, [[maybe_unused]] kestrel::DtoList& p,          \
              [[maybe_unused]] kestrel::Driver& d, [[maybe_unused]] const kestrel::Header& h,              \
              [[maybe_unused]] kestrel::ErrorInfo& e, [[maybe_unused]] kestrel::DtoList& r)
