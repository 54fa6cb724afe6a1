/*
 * Turns a list of output paths with byte counts into a yes or no on disk space before a run. Each
 * path is cut to its folder, the sizes are summed per device number, and only then is each
 * device's total compared with its free space. The first failure shows one message and ends the
 * check; an empty list passes.
 */
#include "plexor/core/DiskSpace.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include "plexor/core/PlexorMessages.h"
#include "plexor/core/PlexorResult.h"

namespace plexor {

std::string OutputFolder(const std::string& path) {
    // "/a/b.ts" gives "/a". "/b.ts" has its only slash at 0, where the plain cut would give an
    // empty string, which callers read as "not absolute".
    if (path.empty() || path[0] != '/') return {};
    const size_t slash = path.find_last_of('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

int FreeBytes(const std::string& folder, uint64_t& freeBytes) {
    struct statvfs st {};
    if (::statvfs(folder.c_str(), &st) != 0) return -errno;
    // f_bavail counts blocks open to unprivileged users, in units of f_frsize; the cast comes
    // first so that the product is 64 bits wide.
    freeBytes = static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
    return 0;
}

int CheckFreeSpace(const std::vector<std::pair<std::string, uint64_t>>& outputs, IPlexorUi& ui) {
    struct Need {
        std::string folder;  // the first output's folder names the file system
        uint64_t bytes = 0;
    };
    std::map<dev_t, Need> byDevice;
    for (const auto& [path, bytes] : outputs) {
        const std::string folder = OutputFolder(path);
        if (folder.empty()) {
            ui.ShowMessage(BoxKind::Error, msg::WithPath(msg::kFileNotOpenNoDrive, path));
            return kErrNoDrive;
        }
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0) {
            ui.ShowMessage(BoxKind::Warning, std::strerror(errno));
            return kErrDiskSpace;
        }
        Need& need = byDevice[st.st_dev];
        // An empty folder marks an entry just created by operator[], since empty folders were
        // turned away above. Outputs of 3 GB and 2 GB on one device thus need 5 GB together, even
        // in different folders.
        if (need.folder.empty()) need.folder = folder;
        need.bytes += bytes;
    }
    for (const auto& [device, need] : byDevice) {
        uint64_t freeBytes = 0;
        if (int err = FreeBytes(need.folder, freeBytes); err != 0) {
            // FreeBytes returns -errno, so the sign is turned back for strerror.
            ui.ShowMessage(BoxKind::Warning, std::strerror(-err));
            return kErrDiskSpace;
        }
        if (freeBytes < need.bytes) {
            ui.ShowMessage(BoxKind::Error, std::string(msg::kInsufficientSpace) + need.folder + "'");
            return kErrDiskSpace;
        }
    }
    return kOk;
}

}  // namespace plexor
