#pragma once
// Null packets (ISO/IEC 13818-1 2.4.3.3): PID 0x1FFF, payload only, continuity counter 0, every other
// byte 0xFF. A unit longer than 188 bytes is 0xFF to its end as well.

#include <cstdint>
#include <span>

namespace ts {

// Fills `out` (any size; one shorter than the four header bytes gets what fits of them).
void WriteNullPacket(std::span<uint8_t> out);

}  // namespace ts
