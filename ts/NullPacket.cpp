/*
 * Fills the whole unit with 0xFF, then lays as much of the header over its start as fits.
 */
#include "ts/NullPacket.h"

#include <algorithm>

namespace ts {

void WriteNullPacket(std::span<uint8_t> out) {
    std::fill(out.begin(), out.end(), 0xFF);
    constexpr uint8_t kHeader[4] = {0x47, 0x1F, 0xFF, 0x10};
    std::copy(kHeader, kHeader + std::min<std::size_t>(4, out.size()), out.begin());
}

}  // namespace ts
