#pragma once
// The list of files a file-list (loop-record) run records into or plays from, as the engine takes it.

#include <cstdint>
#include <string>

namespace orbitrax {

struct FileListEntry {
    std::string path;    // host path
    uint64_t bytes = 0;  // the part of the file that is used
};

// Where a file-list run is, or starts: an entry of the list and a byte offset inside that file.
struct FileListPosition {
    uint32_t entry = 0;
    uint64_t offset = 0;
};

}  // namespace orbitrax
