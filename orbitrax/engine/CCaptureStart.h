#pragma once
// Where a capture's first byte lies in the data it takes in: at a packet start and, on an S-TMCC input,
// at the start of a super-frame, so that a player or demultiplexer can take the file up from its first
// byte. The data are handed in piece by piece in stream order; each piece is told how many of its bytes
// come before that first byte. A piece without a packet start is written whole, as on any input; on an
// S-TMCC input pieces are dropped until the super-frame start has come, however many it takes.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orbitrax {

// Offset of the first byte of `data` that starts a run of six packet starts `packetSize` apart, or 0 when
// there is none in it (or packetSize is 0).
std::size_t FindPacketStart(const uint8_t* data, std::size_t size, uint32_t packetSize);

class CCaptureStart {
public:
    // Which super-frame start an S-TMCC capture begins at.
    enum class SuperFrame {
        // The monitor's rule at the start of the incoming stream: the first unit whose S-TMCC record
        // marks a super-frame start, then one super-frame period further.
        AfterTheFirstMark,
        // In a stored capture (the pre-trigger part's start): the first marked unit that lies wholly in
        // the pieces handed in, so that as little as possible of the pre-trigger part is dropped.
        FirstMark,
    };

    // superFrameUnits: the units from one super-frame start to the next; 0 when the input has none (or
    // the units have no room for the S-TMCC record after the TS packet).
    CCaptureStart(uint32_t packetSize, uint32_t superFrameUnits, SuperFrame rule);

    // The bytes at the front of the next piece that come before the capture's first byte: all of them
    // while it has not come yet, 0 for every piece after it.
    std::size_t Cut(const uint8_t* piece, std::size_t size);
    bool Found() const { return m_found; }

private:
    std::size_t PacketCut(const uint8_t* piece, std::size_t size);

    uint32_t m_packetSize;
    uint64_t m_superFrameBytes;
    SuperFrame m_rule;
    bool m_found = false;
    // Positions in the data handed in, counted from the first byte of the first piece.
    uint64_t m_base = 0;           // the current piece's first byte
    bool m_grid = false;           // packet starts found; m_nextUnit is one of them
    std::vector<uint8_t> m_carry;  // until then: the data the next piece continues
    uint64_t m_nextUnit = 0;       // the next unit whose record is to be looked at
    bool m_haveStart = false;
    uint64_t m_start = 0;  // the capture's first byte
};

}  // namespace orbitrax
