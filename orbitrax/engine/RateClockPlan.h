#pragma once
// The arithmetic of the main board's two frequency synthesisers, free of any register access: what to
// send for a rate ratio (rate synthesiser) or an external byte clock (reference synthesiser), and the
// ratio that those settings really make. A synthesiser's output is f_ref / R x 0.5 x N with N = P x B + A
// (dual-modulus prescaler); the board divides the VCO by D, or by D after a divide-by-8 stage for the
// highest rates, and halves it into the bit rate when the rate was doubled.

#include <cstdint>

#include "orbitrax/engine/RateRatio.h"

namespace orbitrax {

struct SynthWords {
    uint32_t r = 0;
    uint32_t p = 64;  // prescaler modulus: 32 for the fixed external references, else 64
    uint32_t b = 0;
    uint32_t a = 0;
    uint64_t N() const { return uint64_t(p) * b + a; }
    // Serial words: 16 bits (bit 15 selects P = 32, bits 0 to 14 = 2R + 1), then 19 bits ((B << 7 | A) << 1).
    uint32_t RWord() const { return (p == 32 ? 0x8000u : 0u) | (2 * r + 1); }
    uint32_t NWord() const { return ((b << 7) | a) << 1; }
};

struct RateClockPlan {
    SynthWords synth;
    uint32_t divider = 0;
    bool eightPath = false;  // the divide-by-8 stage is in use
    bool doubling = true;
    bool exact = false;      // found by the exact attempt, not by the search
    bool highBand = false;   // synthesiser output at 96 MHz or more
    uint32_t rangeBits = 0;  // bits 4 to 7 of the clock-control register
    RateRatio made;          // the ratio the settings make, reduced
};

// Output divider for a frequency num / den MHz (64 <= f x D <= 128 MHz); false when there is none,
// including a divider beyond the 16 bits that the board's divider register holds.
bool DividerFor(uint64_t num, uint64_t den, uint32_t& divider);

// Settings of the rate synthesiser for 27 x n / m Mbit/s. kClockNoSynthesis when neither the exact
// attempt nor the search finds settings; kClockBadArgument for a zero term.
int PlanRateClock(uint32_t n, uint32_t m, bool doubling, RateClockPlan& plan);

// Settings of the reference synthesiser that lock 54 MHz to an external byte clock of 27 MHz x num / den.
// kClockByteClockTooSlow below 160 kHz, where the phase detector cannot reach 10 kHz.
int PlanByteClockReference(uint64_t num, uint64_t den, SynthWords& words);

// Mode bits (offset 12, bits 4 to 7) for the rate synthesiser's words.
uint32_t RateSynthModeBits(bool highBand, bool externalReference);

}  // namespace orbitrax
