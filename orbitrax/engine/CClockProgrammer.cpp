/*
 * Turns a clock source or a play ratio into register writes. A source is programmed first: its
 * table row supplies the control value and, for external references, fixed synthesiser words. The
 * rate step then builds on the source and control value that call stored, so it has to come after.
 * Synthesiser words of both kinds go out bit by bit over one register, whose last value is kept in
 * a shadow. The free functions at the end check and reduce a ratio before choosing between the two
 * steps.
 */
#include "orbitrax/engine/CClockProgrammer.h"

namespace orbitrax {

namespace {

constexpr uint32_t kRegDividerHigh = 0;
constexpr uint32_t kRegDividerLow = 4;
constexpr uint32_t kRegClockControl = 8;
constexpr uint32_t kRegSynthBus = 12;

constexpr uint32_t kBusClock = 1u << 0;
constexpr uint32_t kBusData = 1u << 1;
constexpr uint32_t kLatchRate = 1u << 2;
constexpr uint32_t kLatchReference = 1u << 3;
constexpr uint32_t kModeMask = 0xF0;
constexpr uint32_t kReferenceMode = 0x60;

struct SourceRow {
    int synthCode;
    uint32_t control;      // normal
    uint32_t control310m;  // SMPTE 310M port mode
    bool fixedReference;   // R, B, A below with P = 32, locking 54 MHz to the nominal input
    // Worked for the 10 MHz row: 32 x 42 + 6 = 1350, and 10 MHz x 1350 / 125 = 108 MHz, twice 54
    // MHz.
    SynthWords words;
};

// Indexed by clock source.
const SourceRow kSources[] = {
    {0, 96, 32, false, {}},
    {2, 100, 36, true, {125, 32, 42, 6}},   // 10 MHz
    {3, 100, 36, true, {350, 32, 43, 24}},  // 27 MHz
    {4, 198, 198, false, {}},               // external parallel clock
    {5, 139, 139, false, {}},               // external serial clock
    {6, 100, 36, true, {128, 32, 53, 5}},   // ISDB-T IFFT clock, 512/63 MHz
};

const SourceRow* Row(ClockSource source) {
    const int clockSource = static_cast<int>(source);
    // The enum may hold a number cast from elsewhere, so it is bounded before it indexes the
    // table; callers must handle the null.
    if (clockSource < 0 || clockSource >= static_cast<int>(sizeof(kSources) / sizeof(kSources[0])))
        return nullptr;
    return &kSources[clockSource];
}

}  // namespace

int CClockProgrammer::SynthCode(ClockSource clockSource) {
    const SourceRow* row = Row(clockSource);
    return row ? row->synthCode : -1;
}

uint32_t CClockProgrammer::ClockControlValue(ClockSource clockSource, bool smpte310m) {
    const SourceRow* row = Row(clockSource);
    if (!row) return 0;
    return smpte310m ? row->control310m : row->control;
}

bool CClockProgrammer::ExternalReference() const {
    return m_clockSource == ClockSource::ExtRef10MHz || m_clockSource == ClockSource::ExtRef27MHz ||
           m_clockSource == ClockSource::ExtRefIfft;
}

bool CClockProgrammer::ExternalClock() const {
    return IsExternalClock(m_clockSource);
}

int CClockProgrammer::WriteBus(uint32_t value) {
    m_busShadow = value;
    return m_bus.WriteRegister(kRegSynthBus, value) < 0 ? kClockBusError : kClockOk;
}

// Sends the lowest `bits` bits, highest first: 101 goes out as 1, 0, 1. Each bit takes three
// writes, with data held steady while the clock goes low, high, low. Mode and latch bits pass
// through from the shadow.
int CClockProgrammer::SendBits(uint32_t word, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
        uint32_t data = ((word >> i) & 1u) ? kBusData : 0u;
        uint32_t base = (m_busShadow & ~(kBusData | kBusClock)) | data;
        if (WriteBus(base) || WriteBus(base | kBusClock) || WriteBus(base)) return kClockBusError;
    }
    return kClockOk;
}

int CClockProgrammer::SendWords(const SynthWords& words, uint32_t modeBits, uint32_t latchBit) {
    if (WriteBus((m_busShadow & ~kModeMask) | modeBits)) return kClockBusError;
    struct Word {
        uint32_t value;
        int bits;
    };
    // Each word is shifted in whole, then latched by a pulse. With the mode write this makes 1 +
    // (16 + 19) x 3 + 2 x 2 = 110 register writes.
    const Word sequence[] = {{words.RWord(), 16}, {words.NWord(), 19}};
    for (const Word& w : sequence) {
        if (SendBits(w.value, w.bits) || WriteBus(m_busShadow | latchBit) ||
            WriteBus(m_busShadow & ~latchBit))
            return kClockBusError;
    }
    return kClockOk;
}

int CClockProgrammer::ProgramReferenceClock(ClockSource clockSource, const RateRatio& playRate, bool smpte310m) {
    const SourceRow* row = Row(clockSource);
    if (!row) return kClockBadSource;

    bool followsByteClock = IsExternalClock(clockSource);
    SynthWords words = row->words;
    if (followsByteClock) {
        // Ratio 2/1 is 54 Mbit/s, so the byte clock is 27 x 2 / 8 = 6.75 MHz. The product is
        // widened first because a large denominator times 8 overflows 32 bits.
        if (playRate.den == 0) return kClockBadArgument;
        // Byte clock = play rate / 8 = 27 MHz x n / (8 m).
        int rc = PlanByteClockReference(playRate.num, uint64_t(playRate.den) * 8, words);
        if (rc != kClockOk) return rc;
    }

    if (row->fixedReference || followsByteClock) {
        if (SendWords(words, kReferenceMode, kLatchReference)) return kClockBusError;
    }
    if (followsByteClock) m_bus.WaitMs(kReferenceSettleMs);

    uint32_t control = smpte310m ? row->control310m : row->control;
    // The source and control shadow change only after this write succeeds, since later rate
    // changes rely on both.
    if (m_bus.WriteRegister(kRegClockControl, control) < 0) return kClockBusError;
    m_clockControl = control;
    m_clockSource = clockSource;
    return kClockOk;
}

int CClockProgrammer::ProgramRateClock(uint32_t n, uint32_t m, bool doubling, RateRatio& made) {
    if (n == 0 || m == 0) return kClockBadArgument;
    if (ExternalClock()) return ReduceRatio(n, m, made);

    RateClockPlan plan;
    int rc = PlanRateClock(n, m, doubling, plan);
    if (rc != kClockOk) return rc;

    // Replaces bits 4 to 7 and keeps the source's other bits: 100 (0x64) contributes 0x04.
    uint32_t control = (m_clockControl & ~0xF0u) | plan.rangeBits;
    if (m_bus.WriteRegister(kRegClockControl, control) < 0) return kClockBusError;
    m_clockControl = control;

    // The board counts the divider up to overflow, so it takes the negated value.
    uint32_t negated = (0x10000u - plan.divider) & 0xFFFFu;
    // A divider of 3 becomes 0xFFFD: 0xFD in the low register, 0xFF in the high one.
    if (m_bus.WriteRegister(kRegDividerLow, negated & 0xFF) < 0 ||
        m_bus.WriteRegister(kRegDividerHigh, (negated >> 8) & 0xFF) < 0)
        return kClockBusError;

    if (SendWords(plan.synth, RateSynthModeBits(plan.highBand, ExternalReference()), kLatchRate))
        return kClockBusError;
    m_bus.WaitMs(kRateSettleMs);
    made = plan.made;
    return kClockOk;
}

int ProgramPlayRate(CClockProgrammer& clock, uint64_t n, uint64_t m, RateRatio& stored, bool doubling) {
    // Checked at 64 bits, before the casts below could cut a large term down to a plausible one.
    if (!RatioInRange(n, m)) return kClockOutOfRange;
    RateRatio asked;
    ReduceRatio(static_cast<uint32_t>(n), static_cast<uint32_t>(m), asked);
    if (!RateInRange(asked.Mbps())) return kClockOutOfRange;
    // Passing false for SMPTE 310M changes nothing here: both external clock rows hold the same
    // control value for either mode.
    if (clock.ExternalClock()) {
        // The board plays at the external clock; its byte clock moves with the rate.
        int rc = clock.ProgramReferenceClock(clock.CurrentSource(), asked, false);
        if (rc != kClockOk) return rc;
        stored = asked;
        return kClockOk;
    }
    RateRatio made;
    int rc = clock.ProgramRateClock(asked.num, asked.den, doubling, made);
    if (rc != kClockOk) return rc;
    return ReduceRatio(made.num, made.den, stored);
}

int ProgramPlayRateMbps(CClockProgrammer& clock, double mbps, RateRatio& stored) {
    if (!RateInRange(mbps)) return kClockOutOfRange;
    RateRatio asked;
    int rc = RateToRatio(mbps, asked);
    if (rc != kClockOk) return rc;
    return ProgramPlayRate(clock, asked.num, asked.den, stored);
}

}  // namespace orbitrax
