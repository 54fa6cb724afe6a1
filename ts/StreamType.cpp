#include "ts/StreamType.h"

namespace ts {

namespace {

constexpr const char* kNames[kStreamTypeCount] = {"MPEG2",  "DVB",    "ARIB",   "ATSC",     "M-TMCC",
                                                  "S-TMCC", "NON TS", "ISDB-T", "PartialTS"};

}  // namespace

const char* StreamTypeName(StreamType type) {
    const int n = static_cast<int>(type);
    return n >= 0 && n < kStreamTypeCount ? kNames[n] : nullptr;
}

std::string StreamTypeLabel(StreamType type) {
    if (const char* name = StreamTypeName(type)) return name;
    return "#" + std::to_string(static_cast<int>(type));
}

}  // namespace ts
