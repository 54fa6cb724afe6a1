#pragma once
// Streams whose packets carry their own index, so that a test can trace each packet through a
// multiplex, a demultiplex or a playout: the index stands big-endian in bytes 12 to 15 of every packet.

#include <cstdint>
#include <optional>

#include "tests/support/StreamBuilder.h"

namespace test {

inline constexpr int kIndexAt = 12;

// A TS packet of `size` bytes on `pid` with its index (the low four bits also as continuity counter) and
// 0xA5 filling; with a PCR it has an adaptation field.
Bytes IndexedPacket(uint16_t pid, uint32_t index, int size = 188, std::optional<uint64_t> pcr = std::nullopt);
// `count` such packets on `pid`, indices from 0.
Bytes IndexedStream(uint32_t count, uint16_t pid = 0x100, int size = 188);

// Fields of a packet at p (its first 188 bytes).
uint32_t IndexOf(const uint8_t* p);
uint16_t PidOf(const uint8_t* p);
bool IsNull(const uint8_t* p);
uint64_t PcrOf(const uint8_t* p);

}  // namespace test
