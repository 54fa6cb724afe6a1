#pragma once
// The main board's clock path as the board itself sees it: the negated output divider (offsets 0 and 4),
// the clock-control value with its range fields (offset 8) and the serial bus to the reference and rate
// synthesisers (offset 12, clocked bit by bit and latched). From what was really written it derives the
// bit rate at which the board drains its play FIFO, so the simulated output runs at exactly the rate
// that the software programmed, errors of the programming included.

#include <cstdint>

namespace hwsim {

class SynthDecoder {
public:
    // A 32-bit write of the main board at byte offset 0, 4, 8 or 12; other offsets are ignored.
    void Write(uint32_t offset, uint32_t value);

    // The output bit rate as the exact fraction num / den bit/s. False while the rate synthesiser has not
    // been programmed into a usable state (nothing latched yet, no divider, or a reference that is missing).
    bool OutputBitRate(uint64_t& num, uint64_t& den) const;
};

}  // namespace hwsim
