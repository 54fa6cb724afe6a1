#pragma once
// Programs the main board's clock path: the reference synthesiser and clock-control value for a clock
// source, then the rate synthesiser, output divider and range fields for a play ratio. It keeps the
// shadows of the clock-control register (offset 8) and the synthesiser bus (offset 12) because the board
// cannot be read back for them. Nothing is written when the arithmetic finds no settings, so a refused
// clock leaves the board and this object as they were.

#include <cstdint>

#include "orbitrax/engine/CClockBus.h"
#include "orbitrax/engine/RateClockPlan.h"
#include "orbitrax/engine/RateRatio.h"

namespace orbitrax {

// Clock sources as the settings number them.
enum class ClockSource : int32_t {
    Internal = 0,        // 27 MHz
    ExtRef10MHz = 1,     // external reference 10 MHz
    ExtRef27MHz = 2,     // external reference 27 MHz
    ExtParallel = 3,     // external parallel clock
    ExtSerial = 4,       // external serial clock
    ExtRefIfft = 5,      // external reference at the ISDB-T IFFT clock (27 MHz x 512 / 1701)
};
// The external parallel and serial clocks: the port's byte clock drives the board.
constexpr bool IsExternalClock(ClockSource s) { return s == ClockSource::ExtParallel || s == ClockSource::ExtSerial; }

class CClockProgrammer {
public:
    static constexpr int kReferenceSettleMs = 600;
    static constexpr int kRateSettleMs = 200;

    explicit CClockProgrammer(CClockBus& bus) : m_bus(bus) {}

    // Sets the clock source. For the external parallel and serial clocks the reference synthesiser follows
    // the byte clock of the play rate (playRate / 8); other sources ignore playRate. In SMPTE 310M port
    // mode the clock-control value leaves the rate undoubled. Errors: kClockBadSource,
    // kClockByteClockTooSlow, kClockNoSynthesis, kClockBusError.
    int ProgramReferenceClock(ClockSource clockSource, const RateRatio& playRate, bool smpte310m);

    // Programs 27 x n / m Mbit/s (doubled in the synthesiser unless doubling is off) and reports the ratio
    // the settings really make. While an external parallel or serial clock drives the board the rate
    // synthesiser is not in the path: nothing is written and the asked ratio, reduced, is reported.
    int ProgramRateClock(uint32_t n, uint32_t m, bool doubling, RateRatio& made);

    ClockSource CurrentSource() const { return m_clockSource; }
    uint32_t ClockControlShadow() const { return m_clockControl; }
    bool ExternalReference() const;
    bool ExternalClock() const;

    // The synthesiser code of a clock source (0, 2 to 6); -1 for an unknown source.
    static int SynthCode(ClockSource clockSource);
    // Clock-control value written for a clock source; 0 for an unknown source.
    static uint32_t ClockControlValue(ClockSource clockSource, bool smpte310m);

private:
    int SendWords(const SynthWords& words, uint32_t modeBits, uint32_t latchBit);
    int SendBits(uint32_t word, int bits);
    int WriteBus(uint32_t value);

    CClockBus& m_bus;
    ClockSource m_clockSource = ClockSource::Internal;
    uint32_t m_clockControl = 0;
    uint32_t m_busShadow = 0;
};

// The play-rate setters' path. The ratio is checked (terms 1 to 2 000 000 000, 0.001 to 250 Mbit/s),
// reduced and programmed (with doubling unless told otherwise); `stored` receives the ratio the synthesiser makes, reduced. With an
// external parallel or serial clock the reference is searched again for the new byte clock instead. On
// any failure `stored` and the board's rate stay as they were.
int ProgramPlayRate(CClockProgrammer& clock, uint64_t n, uint64_t m, RateRatio& stored, bool doubling = true);
// The same from a typed rate, through RateToRatio.
int ProgramPlayRateMbps(CClockProgrammer& clock, double mbps, RateRatio& stored);

}  // namespace orbitrax
