#pragma once
// Capacity and time arithmetic of the multiplex: rates as exact fractions of 27 Mbps, durations in
// super-frames, time texts, and the PCR a packet carries at a given slot position.

#include <cstdint>
#include <string>

namespace plexor {

struct RateFraction {
    uint32_t num = 1;
    uint32_t den = 1;
};

// x Mbps -> n / d with x / 27 = n / d, found through the repeating decimal of x / 27 (falls back to
// x * 1e6 / 27e6). Returns false when no fraction comes out; `out` is then left untouched.
bool RateFromDecimal(double mbps, RateFraction& out);

// contract slots * 1.179375 Mbps as a fraction; 1 / 1 when that fails.
RateFraction RateFromSlots(uint32_t contractSlots);

// Super-frames a TS file lasts at its rate: ceiling of
// (size - offset + delay * packetSize) * den * 629 / (packetSize * num * 115200).
// 0 for a rate or packet size of 0 or a start offset past the end of the file.
uint32_t TsDurationSuperFrames(uint64_t fileSize, uint64_t startOffset, uint32_t initialDelay,
                               uint32_t packetSize, uint32_t rateNum, uint32_t rateDen);

// "hh:mm:ss:fff" of n super-frames.
std::string TimeText(uint64_t superFrames);

// PCR (27 MHz) of output packet n of a TS whose reference packet refIndex carried refPcr, when the
// TS sends `slots` packets per frame. Kept within [0, 600 * 2^32). kNoPcr when slots is 0.
uint64_t PcrAtPacket(uint64_t refPcr, uint32_t refIndex, int64_t n, uint32_t slots);

}  // namespace plexor
