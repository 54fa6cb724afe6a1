// Any byte string as a preset file: the reader must end with 0 or an archive error, never crash or read
// out of bounds; a record it accepts must come back unchanged from a save and a second load.
#include <cstdlib>
#include <span>
#include <string>

#include "orbitrax/app/PresetRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path;
    PresetRecord rec;
    const int rc = ReadPresetFile(std::span(data, size), path, rec);
    if (rc != kArchiveOk && rc != kArchiveEndOfFile && rc != kArchiveBadIndex) std::abort();
    if (rc == kArchiveOk) {
        const std::vector<uint8_t> again = WritePresetFile(path, rec);
        std::string path2;
        PresetRecord rec2;
        if (ReadPresetFile(again, path2, rec2) != kArchiveOk) std::abort();
        rec.version = kPresetVersion;
        if (!(rec2 == rec) || path2 != path) std::abort();
    }
    return 0;
}
