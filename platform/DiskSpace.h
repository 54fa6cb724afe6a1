#pragma once
// Free and total space of the file system that holds a path (statvfs). The free figure is what an
// unprivileged process may still write.

#include <cstdint>
#include <string>

namespace platform {

// 0, or -errno (for example -ENOENT for a missing path).
int GetDiskSpace(const std::string& hostPath, uint64_t& freeBytes, uint64_t& totalBytes);

}  // namespace platform
