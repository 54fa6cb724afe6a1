#pragma once
// Free space for the output files of a run (statvfs). Plexor stands alone, so it has its own small copy.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "plexor/core/IPlexorUi.h"

namespace plexor {

// Folder that holds `path` ("/" for a file in the root); empty when the path is not absolute.
std::string OutputFolder(const std::string& path);
// 0, or -errno.
int FreeBytes(const std::string& folder, uint64_t& freeBytes);

// Whether each file system can take what the runs's outputs need there: outputs are grouped by the
// file system of their folder (where the instrument PC grouped them by drive letter). 0, or
// kErrNoDrive ("File not open" with the path: not an absolute path) or kErrDiskSpace (the system's text
// for a folder that cannot be read, as a warning; or "Insufficient disk free space in the drive '"
// with the folder), the message shown.
int CheckFreeSpace(const std::vector<std::pair<std::string, uint64_t>>& outputs, IPlexorUi& ui);

}  // namespace plexor
