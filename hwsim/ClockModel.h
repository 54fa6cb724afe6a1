#pragma once
// What the main board asks for the rate at which it drains its play FIFO. The board hands it every write
// to the clock-path registers (offsets 0, 4, 8, 12). The instrument's board uses SynthClockModel, which
// decodes those writes as the synthesisers would; FixedClockModel is a bench and test stand-in that
// ignores them and runs at a set rate.

#include <cstdint>
#include <mutex>
#include <vector>

#include "hwsim/SynthDecoder.h"

namespace hwsim {

class ClockModel {
public:
    virtual ~ClockModel() = default;
    virtual void Write(uint32_t offset, uint32_t value) = 0;
    // Output bit rate as the exact fraction num / den bit/s; false while no usable rate is programmed.
    virtual bool OutputBitRate(uint64_t& num, uint64_t& den) const = 0;
};

class SynthClockModel : public ClockModel {
public:
    void Write(uint32_t offset, uint32_t value) override;
    bool OutputBitRate(uint64_t& num, uint64_t& den) const override;
    // What the board holds after the writes (read by tests between writes, not while the board runs).
    const SynthDecoder& Decoder() const { return m_decoder; }

private:
    SynthDecoder m_decoder;
};

class FixedClockModel : public ClockModel {
public:
    FixedClockModel(uint64_t num = 0, uint64_t den = 1) : m_num(num), m_den(den) {}
    void SetRate(uint64_t num, uint64_t den);  // num 0: not programmed
    void Write(uint32_t offset, uint32_t value) override;
    bool OutputBitRate(uint64_t& num, uint64_t& den) const override;
    // Writes seen, as (offset, value) pairs, so tests can check what the software programmed.
    std::vector<std::pair<uint32_t, uint32_t>> Writes() const;

private:
    mutable std::mutex m_lock;
    uint64_t m_num, m_den;
    std::vector<std::pair<uint32_t, uint32_t>> m_writes;
};

}  // namespace hwsim
