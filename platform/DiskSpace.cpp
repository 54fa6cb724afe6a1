/*
 * Asks statvfs for block counts and scales them to bytes by the fragment size, or by the block
 * size when that is zero.
 */
#include "platform/DiskSpace.h"

#include <sys/statvfs.h>

#include <cerrno>

namespace platform {

int GetDiskSpace(const std::string& hostPath, uint64_t& freeBytes, uint64_t& totalBytes) {
    struct statvfs st {};
    if (statvfs(hostPath.c_str(), &st) != 0) return -errno;
    const uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    freeBytes = static_cast<uint64_t>(st.f_bavail) * unit;
    totalBytes = static_cast<uint64_t>(st.f_blocks) * unit;
    return 0;
}

}  // namespace platform
