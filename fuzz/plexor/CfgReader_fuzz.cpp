// Any bytes given to the configuration reader: no crash, no hang, no allocation beyond what the bytes
// could describe. What it accepts must save and load again to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "plexor/core/CfgFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace plexor;
    CBsFileInfo doc;
    if (LoadCfg(std::span<const uint8_t>(data, size), doc) != kCfgOk) return 0;
    const auto saved = SaveCfg(doc);
    CBsFileInfo again;
    if (LoadCfg(saved, again) != kCfgOk || SaveCfg(again) != saved) std::abort();
    return 0;
}
