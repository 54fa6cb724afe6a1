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
    // What one synthesiser holds after its latches: the R word (reference divider, prescaler modulus) and
    // the N word (B and A counters). A latch whose bit count does not fit its word marks the part garbled
    // until both words are written again.
    struct Synth {
        bool haveR = false;
        bool haveN = false;
        bool garbled = false;
        uint32_t r = 0;
        uint32_t p = 64;
        uint32_t b = 0;
        uint32_t a = 0;
        uint32_t modeBits = 0;  // bits 4 to 7 of offset 12 when the N word was latched
        bool Usable() const { return haveR && haveN && !garbled && r != 0 && a < b; }
        uint64_t N() const { return uint64_t(p) * b + a; }
    };

    // A 32-bit write of the main board at byte offset 0, 4, 8 or 12; other offsets are ignored.
    void Write(uint32_t offset, uint32_t value);

    // The output bit rate as the exact fraction num / den bit/s. False while the rate synthesiser has not
    // been programmed into a usable state (nothing latched yet, no divider, or a reference that is missing).
    bool OutputBitRate(uint64_t& num, uint64_t& den) const;

    // The frequency at the external reference or clock input, in Hz as num / den. Until it is set, the
    // input is taken to run at the nominal frequency that the latched reference words were made for.
    void SetReferenceInput(uint64_t num, uint64_t den);
    void ResetReferenceInput();

    // Whether the reference path locks: always with the internal clock; with an external input, when the
    // reference synthesiser makes 54 MHz within 100 ppm from the input frequency.
    bool ReferenceLocked() const;

    uint32_t ClockControl() const { return m_clockControl; }
    // The output divider from the negated value at offsets 0 and 4; 0 when none is set.
    uint32_t Divider() const;
    const Synth& RateSynth() const { return m_rate; }
    const Synth& ReferenceSynth() const { return m_reference; }

private:
    void ClockBit(uint32_t value);
    void Latch(Synth& synth);
    // The external input frequency for the current clock path (set or nominal); false when unknown.
    bool ExternalInput(unsigned __int128& num, unsigned __int128& den) const;
    // The reference synthesiser's output, halved as the board takes it; false when it makes nothing.
    bool BoardReference(unsigned __int128& num, unsigned __int128& den) const;

    uint32_t m_divLow = 0;   // offset 4
    uint32_t m_divHigh = 0;  // offset 0
    uint32_t m_clockControl = 0;
    uint32_t m_bus = 0;  // last value at offset 12
    uint64_t m_shift = 0;
    uint32_t m_bitCount = 0;
    Synth m_rate;
    Synth m_reference;
    bool m_inputSet = false;
    uint64_t m_inputNum = 0;
    uint64_t m_inputDen = 1;
};

}  // namespace hwsim
