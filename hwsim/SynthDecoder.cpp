#include "hwsim/SynthDecoder.h"

namespace hwsim {

namespace {

using u128 = unsigned __int128;

constexpr uint32_t kOffsetDivHigh = 0;
constexpr uint32_t kOffsetDivLow = 4;
constexpr uint32_t kOffsetClockControl = 8;
constexpr uint32_t kOffsetSerialBus = 12;

constexpr uint32_t kBusClock = 1u << 0;
constexpr uint32_t kBusData = 1u << 1;
constexpr uint32_t kBusLatchRate = 1u << 2;
constexpr uint32_t kBusLatchReference = 1u << 3;

// Low nibble of the clock-control value: where the board takes its clock from.
constexpr uint32_t kPathInternal = 0x0;
constexpr uint32_t kPathExternalReference = 0x4;
constexpr uint32_t kPathParallelClock = 0x6;
constexpr uint32_t kPathSerialClock = 0xB;

constexpr uint64_t kCrystalHz = 27000000;
constexpr uint64_t kReferenceTargetHz = 54000000;
constexpr uint64_t kBandSplitHz = 96000000;

// The fixed external references the board knows, by the words that make 54 MHz from them.
struct NominalReference {
    uint32_t r, b, a;
    uint64_t num, den;  // Hz
};
constexpr NominalReference kNominalReferences[] = {
    {125, 42, 6, 10000000, 1},    // 10 MHz station reference
    {350, 43, 24, 27000000, 1},   // 27 MHz studio reference
    {128, 53, 5, 512000000, 63},  // ISDB-T IFFT sample clock, 512/63 MHz
};

u128 Gcd(u128 a, u128 b) {
    while (b != 0) {
        u128 t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// Reduces num / den and brings both into 64 bits (dropping precision only for fractions that need more).
void Narrow(u128 num, u128 den, uint64_t& outNum, uint64_t& outDen) {
    u128 g = Gcd(num, den);
    if (g > 1) {
        num /= g;
        den /= g;
    }
    while (num > UINT64_MAX || den > UINT64_MAX) {
        num >>= 1;
        den >>= 1;
    }
    outNum = static_cast<uint64_t>(num);
    outDen = static_cast<uint64_t>(den == 0 ? 1 : den);
}

}  // namespace

void SynthDecoder::Write(uint32_t offset, uint32_t value) {
    switch (offset) {
        case kOffsetDivHigh:
            m_divHigh = value & 0xFF;
            break;
        case kOffsetDivLow:
            m_divLow = value & 0xFF;
            break;
        case kOffsetClockControl:
            m_clockControl = value & 0xFF;
            break;
        case kOffsetSerialBus: {
            uint32_t rising = value & ~m_bus;
            // Data is sampled on the clock's rising edge; a latch takes what was shifted in before it.
            if (rising & kBusClock) ClockBit(value);
            m_bus = value;
            if (rising & kBusLatchReference) Latch(m_reference);
            if (rising & kBusLatchRate) Latch(m_rate);
            break;
        }
        default:
            break;
    }
}

void SynthDecoder::ClockBit(uint32_t value) {
    m_shift = (m_shift << 1) | ((value & kBusData) ? 1u : 0u);
    if (m_bitCount < 64) ++m_bitCount;
}

void SynthDecoder::Latch(Synth& synth) {
    // The word's low bit says which register it addresses: 1 the R word (16 bits), 0 the N word (19 bits).
    bool rWord = (m_shift & 1) != 0;
    uint32_t expected = rWord ? 16 : 19;
    if (m_bitCount != expected) {
        synth.garbled = true;
        synth.haveR = false;
        synth.haveN = false;
    } else if (rWord) {
        synth.r = static_cast<uint32_t>(m_shift >> 1) & 0x3FFF;
        synth.p = (m_shift & 0x8000) ? 32 : 64;
        synth.haveR = true;
        synth.garbled = false;
    } else {
        synth.a = static_cast<uint32_t>(m_shift >> 1) & 0x7F;
        synth.b = static_cast<uint32_t>(m_shift >> 8) & 0x7FF;
        synth.modeBits = m_bus & 0xF0;
        synth.haveN = true;
        synth.garbled = false;
    }
    m_shift = 0;
    m_bitCount = 0;
}

uint32_t SynthDecoder::Divider() const {
    uint32_t negated = (m_divHigh << 8) | m_divLow;
    return (0x10000u - negated) & 0xFFFFu;
}

void SynthDecoder::SetReferenceInput(uint64_t num, uint64_t den) {
    m_inputSet = den != 0;
    m_inputNum = num;
    m_inputDen = den == 0 ? 1 : den;
}

void SynthDecoder::ResetReferenceInput() {
    m_inputSet = false;
    m_inputNum = 0;
    m_inputDen = 1;
}

bool SynthDecoder::ExternalInput(u128& num, u128& den) const {
    if (m_inputSet) {
        num = m_inputNum;
        den = m_inputDen;
        return num != 0;
    }
    if (!m_reference.Usable()) return false;
    uint32_t path = m_clockControl & 0x0F;
    if (path == kPathExternalReference) {
        if (m_reference.p != 32) return false;
        for (const auto& ref : kNominalReferences) {
            if (ref.r == m_reference.r && ref.b == m_reference.b && ref.a == m_reference.a) {
                num = ref.num;
                den = ref.den;
                return true;
            }
        }
        return false;
    }
    if (path == kPathParallelClock || path == kPathSerialClock) {
        // The byte clock that these words lock to 54 MHz.
        num = u128(kReferenceTargetHz) * 2 * m_reference.r;
        den = m_reference.N();
        return den != 0;
    }
    return false;
}

bool SynthDecoder::BoardReference(u128& num, u128& den) const {
    u128 inNum, inDen;
    if (!m_reference.Usable() || !ExternalInput(inNum, inDen)) return false;
    // f_in / R * 0.5 * N, then the output divider of 2.
    num = inNum * m_reference.N();
    den = inDen * 4 * m_reference.r;
    return true;
}

bool SynthDecoder::ReferenceLocked() const {
    uint32_t path = m_clockControl & 0x0F;
    if (path == kPathInternal) return true;
    u128 num, den;
    if (!BoardReference(num, den)) return false;
    // |2 * board - 54 MHz| <= 100 ppm of 54 MHz, in whole numbers.
    u128 out = num * 2 * 10000;
    u128 target = u128(kReferenceTargetHz) * 10000 * den;
    u128 diff = out > target ? out - target : target - out;
    return diff <= u128(kReferenceTargetHz) * den;
}

bool SynthDecoder::OutputBitRate(uint64_t& num, uint64_t& den) const {
    uint32_t path = m_clockControl & 0x0F;
    if (path == kPathParallelClock || path == kPathSerialClock) {
        // The board plays at the external byte clock; the rate synthesiser is not in the path.
        u128 inNum, inDen;
        if (!ExternalInput(inNum, inDen)) return false;
        Narrow(inNum * 8, inDen, num, den);
        return true;
    }
    if (path != kPathInternal && path != kPathExternalReference) return false;

    const Synth& s = m_rate;
    uint32_t divider = Divider();
    if (!s.Usable() || divider == 0) return false;

    // Mode bits latched with the N word: bits 4 and 7 pick the crystal, bits 5 and 6 the VCO band.
    u128 refNum, refDen;
    uint32_t select = s.modeBits & 0x90;
    if (select == 0x90) {
        refNum = kCrystalHz;
        refDen = 1;
    } else if (select == 0 && path == kPathExternalReference) {
        if (!BoardReference(refNum, refDen)) return false;
    } else {
        return false;
    }

    // VCO = f_ref / R * 0.5 * N; it only locks in the band that the mode bits chose.
    u128 vcoNum = refNum * s.N();
    u128 vcoDen = refDen * 2 * s.r;
    bool high = vcoNum >= u128(kBandSplitHz) * vcoDen;
    uint32_t band = s.modeBits & 0x60;
    if (band != (high ? 0x20u : 0x40u)) return false;

    // Range fields: bits 4-5 = 2 direct divider, 1 the divide-by-8 path (the board multiplies back by 8,
    // shown again by bit 7); bit 6 halves the clock into the bit rate.
    uint32_t lowField = (m_clockControl >> 4) & 3;
    bool eightPath = lowField == 1;
    if (lowField != 1 && lowField != 2) return false;
    if (((m_clockControl & 0x80) != 0) != eightPath) return false;
    bool halve = (m_clockControl & 0x40) != 0;

    u128 rateNum = vcoNum * (eightPath ? 8 : 1);
    u128 rateDen = vcoDen * divider * (halve ? 2 : 1);
    Narrow(rateNum, rateDen, num, den);
    return true;
}

}  // namespace hwsim
