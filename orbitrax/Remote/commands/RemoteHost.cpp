/*
 * Moves a handler's work to the main thread, turns negative result codes into remote errors, and
 * holds file names from the remote side to the mapped drives. A name is resolved by the instrument
 * first and checked afterwards, so the check sees the final path and not the text as it was sent.
 */
#include "orbitrax/Remote/commands/RemoteHost.h"

#include "orbitrax/app/CInstrument.h"
#include "orbitrax/engine/WindowMessages.h"
#include "platform/DriveMap.h"
#include "platform/Event.h"
#include "platform/MessageQueue.h"

namespace orbitrax {

bool RemoteHost::RunOnMain(const std::function<void()>& work, kestrel::ErrorInfo& err) const
{
    // The owner thread runs the work directly, so handlers already on the main thread can come
    // through here again.
    if (!window || window->IsOwnerThread()) {
        work();
        return true;
    }
    intptr_t result = 0;
    // Only the address of work travels; it stays valid because Send waits for the result.
    const platform::Message m = RemoteCallMessage{&work}.ToMessage();
    if (window->Send(m.msg, m.wParam, m.lParam, result) != 0) {
        err.set(-200, "Invalid command");
        return false;
    }
    return true;
}

bool RemoteHost::Halted() const { return halt && halt->IsSignalled(); }

bool Refused(int rc, kestrel::ErrorInfo& e, const char* text)
{
    if (rc >= 0)
        return false;
    e.set(-200, text);
    return true;
}

void SetCodeError(int rc, std::span<const CodeText> texts, kestrel::ErrorInfo& e)
{
    const char* text = "Invalid command";
    for (const CodeText& t : texts)
        if (t.code == rc)
            text = t.text;
    e.set(-200, text);
}

namespace {

bool ClimbsUp(std::string_view path)
{
    size_t i = 0;
    while (i <= path.size()) {
        size_t j = path.find_first_of("\\/", i);
        if (j == std::string_view::npos)
            j = path.size();
        // Whole components are compared: "D:\x\..\y" is refused, while "D:\a..b" passes.
        if (path.substr(i, j - i) == "..")
            return true;
        i = j + 1;
    }
    return false;
}

} // namespace

bool InsideDrives(std::string_view path)
{
    if (path.empty() || ClimbsUp(path))
        return false;
    if (platform::DriveMap::IsDrivePath(path))
        return true;
    // A native path that the drive map returns unchanged lies on no mapped drive.
    if (path.front() == '/')
        return platform::Drives().ToWindows(path) != path;
    return false; // relative to wherever the program runs, or rooted on no drive
}

bool ResolveRemotePath(const CInstrument& inst, std::string_view name, bool preset, std::string& out)
{
    out = preset ? inst.ResolveRemotePresetFile(name) : inst.ResolveRemoteDataFile(name);
    return InsideDrives(out);
}

std::string HostPath(std::string_view path) { return platform::Drives().ToHost(path); }

} // namespace orbitrax
