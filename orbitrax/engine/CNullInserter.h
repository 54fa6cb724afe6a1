#pragma once
// Null-packet insertion that keeps the elementary-stream rate of a file while it plays faster: after each
// packet the play engine sends k null packets, and one more whenever a period of the pattern comes round.
// The periods are the greedy unit-fraction expansion of the extra fraction, so the nulls spread evenly
// and the long-run count is exact.

#include <cstdint>
#include <span>
#include <vector>

#include "orbitrax/engine/RateRatio.h"

namespace orbitrax {

constexpr size_t kMaxInsertionPeriods = 32;
constexpr size_t kNullTemplateSize = 208;

struct InsertionPatternResult {
    uint32_t k = 0;                 // nulls after every packet
    std::vector<uint32_t> periods;  // 1/p1 + 1/p2 + ... more per packet
};

// Play ratio n/m at packetSize against the file's default ratio at defaultPacketSize.
InsertionPatternResult InsertionPattern(const RateRatio& play, const RateRatio& defaultRate,
                                        uint32_t packetSize, uint32_t defaultPacketSize);

// What the play start decides about the clock: which rate the synthesiser makes, whether nulls are
// inserted and which ratio times the PTS/DTS shift.
struct PlayClockInputs {
    bool partialTs = false;
    bool nonTs = false;
    uint32_t packetSize = 188;
    bool esRateFixed = false;
    bool isdbTsb = false;  // an ISDB-T file of the ISDB-Tsb kind
    bool isdbtConvert = false;
    RateRatio play;
    RateRatio defaultRate;
};
struct PlayClockSetup {
    bool internalReference = false;  // PartialTS always plays from the internal clock
    RateRatio synthRate;
    bool insertion = false;
    RateRatio timeBase;
};
PlayClockSetup ChoosePlayClock(const PlayClockInputs& in);

// Per-packet counter of the insertion during play.
class CNullInserter {
public:
    explicit CNullInserter(InsertionPatternResult pattern = {}) : m_pattern(std::move(pattern)) {}
    void Reset() {
        m_count = 0;
        m_pending = 0;
    }
    // Called after each packet sent: how many null packets follow it.
    uint32_t NullsAfterPacket();

private:
    InsertionPatternResult m_pattern;
    uint64_t m_count = 0;
    uint64_t m_pending = 0;
};

// A null packet of the output size (at most 208) into `out`. For 204-byte output the eight bytes after the
// 188 are copied from the packet just sent (with the bits 1-2 of its byte 188 and the upper four bits of
// byte 189 cleared), so that the null carries the same slot information; -1 for a size beyond 208 or 0.
int MakeNullPacket(std::span<uint8_t> out, std::span<const uint8_t> lastSent);

}  // namespace orbitrax
