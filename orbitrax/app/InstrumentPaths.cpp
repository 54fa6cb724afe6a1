/*
 * Splits and joins file names as plain text, without asking the file system; FreeSpaceOfFolder
 * alone goes further, turning a drive into a host path and querying its disk.
 */
#include "orbitrax/app/InstrumentPaths.h"

#include <algorithm>

#include "platform/DiskSpace.h"
#include "platform/DriveMap.h"

std::string FolderOf(std::string_view path) {
    const size_t sep = path.find_last_of("\\/");
    if (sep != std::string_view::npos) return std::string(path.substr(0, sep));
    const size_t colon = path.rfind(':');
    if (colon != std::string_view::npos) return std::string(path.substr(0, colon + 1));
    return {};
}

std::string ResolveRemoteName(std::string_view name, std::string_view folder) {
    if (name.size() > 1 && name.find(':', 1) != std::string_view::npos) return std::string(name);
    if (!name.empty() && name.front() == '/') return std::string(name);
    if (!name.empty() && name.front() == '\\') name.remove_prefix(1);
    std::string out(folder);
    // An empty folder also gets the backslash, so "a.trp" becomes "\a.trp".
    if (out.empty() || (out.back() != '\\' && out.back() != '/')) out += '\\';
    out += name;
    return out;
}

bool DriveOfFolder(std::string_view folder, std::string& drive) {
    const size_t colon = folder.find(':');
    if (colon == std::string_view::npos) return false;
    // For "E:" the wanted length of 3 is cut to 2, so the drive comes back without a separator.
    drive = std::string(folder.substr(0, std::min(folder.size(), colon + 2)));
    return true;
}

int FreeSpaceOfFolder(std::string_view folder, uint64_t& freeBytes) {
    std::string host;
    std::string drive;
    // A bare "E:" is given its backslash before the drive map is asked, so "E:" and "E:\data" both
    // look up "E:\".
    if (!folder.empty() && folder.front() == '/')
        host = std::string(folder);
    else if (DriveOfFolder(folder, drive))
        host = platform::Drives().ToHost(drive.size() == 2 ? drive + "\\" : drive);
    uint64_t totalBytes = 0;
    if (host.empty() || platform::GetDiskSpace(host, freeBytes, totalBytes) < 0) return -1;
    return 0;
}
