#include "plexor/core/DiskSpace.h"

#include <cerrno>
#include <sys/statvfs.h>

namespace plexor {

std::string OutputFolder(const std::string& path) {
    if (path.empty() || path[0] != '/') return {};
    const size_t slash = path.find_last_of('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

int FreeBytes(const std::string& folder, uint64_t& freeBytes) {
    struct statvfs st {};
    if (::statvfs(folder.c_str(), &st) != 0) return -errno;
    freeBytes = static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
    return 0;
}

}  // namespace plexor
