#pragma once
// Free space for an output file (statvfs). Plexor stands alone, so it has its own small copy.

#include <cstdint>
#include <string>

namespace plexor {

// Folder that holds `path` ("/" for a file in the root); empty when the path is not absolute.
std::string OutputFolder(const std::string& path);
// 0, or -errno.
int FreeBytes(const std::string& folder, uint64_t& freeBytes);

}  // namespace plexor
