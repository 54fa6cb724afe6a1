// The :MMEMory commands: the data and state folders, the catalogue of a folder, folders made, and the
// instrument's state stored and loaded. Every name a client gives stays inside the drive map.
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "orbitrax/KestrelSrc/dtonodes.h"
#include "orbitrax/KestrelSrc/iab.h"
#include "orbitrax/Remote/commands/CommandTables.h"
#include "orbitrax/Remote/commands/RemoteHost.h"
#include "orbitrax/app/CInstrument.h"
#include "orbitrax/engine/WindowMessages.h"
#include "platform/DiskSpace.h"

namespace orbitrax {

using namespace kestrel;

namespace {

CInstrument& Inst(CommandProcessor& cp) { return HostOf(cp).instrument; }

// Expects a host path, already through HostPath. A missing path and a path that is no folder both
// give false, so callers have one refusal for the two.
bool IsDirectory(const std::string& host)
{
    struct stat st {};
    return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The string parameter resolved inside the drives (data or preset folder), or false with -200 set.
bool NameParameter(CommandProcessor& cp, DtoList& p, ErrorInfo& e, bool preset, std::string& resolved,
                   const char* refusal)
{
    std::string name;
    // getText leaves its own error in e, so the caller's refusal text is used for an unresolvable
    // name and not for a bad parameter.
    if (!p.getText(0, name, e))
        return false;
    if (!ResolveRemotePath(Inst(cp), name, preset, resolved)) {
        e.set(-200, refusal);
        return false;
    }
    return true;
}

REMOTE_QUERY(catalogQuery)
{
    // Without a parameter the current data folder is listed. That name does not pass through
    // ResolveRemotePath here, which is why the other branch checks it with InsideDrives.
    std::string folder = Inst(cp).Settings().m_dataFolder;
    if (p.size() > 0) {
        std::string name;
        if (!p.getText(0, name, e))
            return;
        if (!ResolveRemotePath(Inst(cp), name, false, folder)) {
            e.set(-200, "Invalid directory");
            return;
        }
    } else if (!InsideDrives(folder)) {
        e.set(-200, "Invalid directory");
        return;
    }
    // A two-character name is a bare drive: "D:" becomes "D:\" before it is mapped to the host,
    // while "D:\clips" goes through unchanged.
    const std::string host = HostPath(folder.size() == 2 ? folder + "\\" : folder);
    uint64_t freeBytes = 0, totalBytes = 0;
    // Asked before the folder check, so a path whose disk cannot be read is refused with this
    // message and not as an invalid directory.
    if (platform::GetDiskSpace(host, freeBytes, totalBytes) < 0) {
        e.set(-200, "not get disk information");
        return;
    }
    if (!IsDirectory(host)) {
        e.set(-200, "Invalid directory");
        return;
    }
    // Used bytes go out first, then free bytes, ahead of the entries: 100 in total with 30 free
    // replies 70 and 30.
    r.replyInt64(static_cast<long long>(totalBytes - freeBytes));
    r.replyInt64(static_cast<long long>(freeBytes));
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(host, ec)) {
        const std::string name = entry.path().filename().string();
        // Names starting with a dot are left out of the catalogue.
        if (name.empty() || name[0] == '.')
            continue;
        struct stat st {};
        // An entry removed since the folder was read, or a link to nothing, is skipped so that it
        // does not fail the whole catalogue.
        if (::stat(entry.path().c_str(), &st) != 0)
            continue;
        std::tm local{};
        if (!::localtime_r(&st.st_mtime, &local)) {
            e.set(-200, "Invalid File Time");
            return;
        }
        const bool dir = S_ISDIR(st.st_mode);
        char line[1200];
        // The line is name, type, size, date, time; a folder has type DIR and size 0, a file an
        // empty type. tm_year counts from 1900 and tm_mon from 0, so 100 and 2 print as 2000 and
        // 03.
        std::snprintf(line, sizeof line, "%s,%s,%s,%d/%02d/%02d,%02d:%02d:%02d", name.c_str(), dir ? "DIR" : "",
                      std::to_string(dir ? 0 : static_cast<long long>(st.st_size)).c_str(), local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
        if (!r.replyString(line))
            return; // a response holds at most 128 elements
    }
}

REMOTE_SET(dataFolderSet)
{
    std::string folder;
    if (!NameParameter(cp, p, e, false, folder, "Invalid argument"))
        return;
    // "X:" and "X:\" name the drive's root.
    if (!IsDirectory(HostPath(folder.size() == 2 ? folder + "\\" : folder))) {
        e.set(-200, "Invalid argument");
        return;
    }
    // The resolved name is stored as it is; the backslash added for a bare drive served the check
    // alone.
    Inst(cp).SetDataFolder(folder);
}
REMOTE_QUERY(dataFolderQuery) { r.replyString(Inst(cp).Settings().m_dataFolder); }

// Works as dataFolderSet does, but a name is resolved against the preset folder.
REMOTE_SET(stateFolderSet)
{
    std::string folder;
    if (!NameParameter(cp, p, e, true, folder, "Invalid argument"))
        return;
    if (!IsDirectory(HostPath(folder.size() == 2 ? folder + "\\" : folder))) {
        e.set(-200, "Invalid argument");
        return;
    }
    Inst(cp).SetPresetFolder(folder);
}
REMOTE_QUERY(stateFolderQuery) { r.replyString(Inst(cp).Settings().m_presetFolder); }

REMOTE_SET(makeFolderCommand)
{
    std::string folder;
    if (!NameParameter(cp, p, e, false, folder, "Invalid argument"))
        return;
    // mkdir makes one level: a missing parent or a name that already exists is refused. The
    // process's umask still narrows the 0777.
    if (::mkdir(HostPath(folder).c_str(), 0777) != 0)
        e.set(-200, "Invalid argument");
}

REMOTE_SET(loadStateCommand)
{
    std::string path;
    if (!NameParameter(cp, p, e, true, path, "File not open"))
        return;
    // The main window is asked to load only an existing regular file; a folder name ends here.
    struct stat st {};
    if (::stat(HostPath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        e.set(-200, "File not open");
        return;
    }
    // The message carries the address of the local path, so it must be handled before this
    // function returns. The result is tested at once for the same reason.
    if (Inst(cp).SendToMainWindow(PathMessage{WM_REMOTE_LOAD_PRESET, &path}.ToMessage()) < 0)
        e.set(-200, "File not open");
}

REMOTE_SET(storeStateCommand)
{
    std::string path;
    if (!NameParameter(cp, p, e, true, path, "File not open"))
        return;
    // There is no check for an existing file as in loadStateCommand, since a new state may be
    // stored under a new name.
    if (Inst(cp).SendToMainWindow(PathMessage{WM_REMOTE_SAVE_PRESET, &path}.ToMessage()) < 0)
        e.set(-200, "File not open");
}

const ParamPattern kString{"d", {stringFactory(1023)}};
const ParamPattern kOptionalString{"Od", {stringFactory(1023)}};

// The pattern sits in the query's place and the set handler is nullptr: the catalogue can be asked
// for but not set. The folder, load and store commands below are the reverse, with no query.
const ActionBlock kCatalog{0x50024, nullptr, &kOptionalString, nullptr, OnMainQuery<catalogQuery>};
const ActionBlock kDataFolder{0x3002A, &kString, nullptr, OnMain<dataFolderSet>, OnMainQuery<dataFolderQuery>};
const ActionBlock kStateFolder{0x3002A, &kString, nullptr, OnMain<stateFolderSet>, OnMainQuery<stateFolderQuery>};
const ActionBlock kMakeFolder{0x5000A, &kString, nullptr, OnMain<makeFolderCommand>, nullptr};
const ActionBlock kLoadState{0x5000A, &kString, nullptr, OnMain<loadStateCommand>, nullptr};
const ActionBlock kStoreState{0x5000A, &kString, nullptr, OnMain<storeStateCommand>, nullptr};

// The square brackets mark a keyword that may be left out, so :MMEMory:CDIRectory alone also means
// the data folder.
const CommandRow kMemoryCommands[] = {
    {":MMEMory:CATalog", &kCatalog},
    {":MMEMory:CDIRectory[:DATA]", &kDataFolder},
    {":MMEMory:CDIRectory:STATe", &kStateFolder},
    {":MMEMory:MDIRectory", &kMakeFolder},
    {":MMEMory:LOAD:STATe", &kLoadState},
    {":MMEMory:STORe:STATe", &kStoreState},
};

} // namespace

std::span<const CommandRow> MemoryCommandRows() { return kMemoryCommands; }

} // namespace orbitrax
