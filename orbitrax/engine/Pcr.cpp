/*
 * Does the clock arithmetic of a transport stream: PCR fields in 27 MHz ticks, PTS/DTS fields in
 * 90 kHz units, and packet counts turned into ticks. ShiftPesTimestamps checks a PES header and
 * hands each stamp to ShiftPts, which gets the original clock from TimeBase::Ticks and WrapPcr and
 * rewrites the stamp in place. Sums are made in signed 128-bit integers and reduced to the modulus
 * only before they are stored.
 */
#include "orbitrax/engine/Pcr.h"

namespace orbitrax {

uint64_t WrapPcr(__int128 ticks) {
    __int128 m = kPcrModulus;
    __int128 r = ticks % m;
    // The remainder takes the sign of the dividend, so -1 must become kPcrModulus - 1.
    if (r < 0) r += m;
    return static_cast<uint64_t>(r);
}

void EncodePcr(uint64_t value, uint8_t out[6]) {
    value %= kPcrModulus;
    uint64_t base = value / 300;
    uint32_t ext = static_cast<uint32_t>(value % 300);
    out[0] = static_cast<uint8_t>(base >> 25);
    out[1] = static_cast<uint8_t>(base >> 17);
    out[2] = static_cast<uint8_t>(base >> 9);
    out[3] = static_cast<uint8_t>(base >> 1);
    // The lowest base bit, six reserved bits set to 1, then the top extension bit. A value of 301
    // has base 1 and extension 1, giving 0xFE here and 0x01 in the last byte.
    out[4] = static_cast<uint8_t>(((base & 1) << 7) | 0x7E | ((ext >> 8) & 1));
    out[5] = static_cast<uint8_t>(ext & 0xFF);
}

uint64_t DecodePcr(const uint8_t in[6]) {
    uint64_t base = (uint64_t(in[0]) << 25) | (uint64_t(in[1]) << 17) | (uint64_t(in[2]) << 9) |
                    (uint64_t(in[3]) << 1) | (in[4] >> 7);
    uint64_t ext = (uint64_t(in[4] & 1) << 8) | in[5];
    return base * 300 + ext;
}

TimeBase TimeBase::For(uint32_t packetSize, const RateRatio& rate) {
    TimeBase tb;
    // The rate is in bits per 27 MHz tick. At 200/27 a 188-byte packet lasts 40608/200 = 203.04
    // ticks; keeping the fraction makes 100 packets 20304 ticks, not 20300.
    tb.num = uint64_t(packetSize) * 8 * rate.den;
    // A zero rate must not become the divisor in Ticks.
    tb.den = rate.num == 0 ? 1 : rate.num;
    return tb;
}

__int128 TimeBase::Ticks(int64_t packets) const {
    __int128 p = __int128(packets) * num;
    __int128 d = den;
    __int128 q = p / d;
    // At 203.04 ticks a packet, -1 packet gives -204, not -203.
    if ((p % d) != 0 && p < 0) --q;  // floor for packets before the first PCR
    return q;
}

void CPcrRestamper::PcrField(int pid, uint8_t out[6]) {
    __int128 value = m_initial;
    if (m_stress && pid == m_stressPid) {
        // The deviation goes in as a 32-bit integer, truncated.
        value += static_cast<int32_t>(m_stress->StressValue());
    }
    EncodePcr(WrapPcr(value), out);
}

uint64_t DecodeTimestamp(const uint8_t in[5]) {
    return (uint64_t((in[0] >> 1) & 0x07) << 30) | (uint64_t(in[1]) << 22) | (uint64_t(in[2] >> 1) << 15) |
           (uint64_t(in[3]) << 7) | (in[4] >> 1);
}

void EncodeTimestampKeeping(uint8_t field[5], uint64_t ts) {
    ts %= kPtsModulus;
    // Keeps the four prefix bits and the marker bit already in the field, so the field must hold a
    // stamp beforehand.
    field[0] = static_cast<uint8_t>((field[0] & 0xF1) | ((ts >> 29) & 0x0E));
    field[1] = static_cast<uint8_t>(ts >> 22);
    field[2] = static_cast<uint8_t>((field[2] & 0x01) | ((ts >> 14) & 0xFE));
    field[3] = static_cast<uint8_t>(ts >> 7);
    field[4] = static_cast<uint8_t>((field[4] & 0x01) | ((ts << 1) & 0xFE));
}

void ShiftPts(uint8_t field[5], const PtsShift& shift, int64_t packetIndex) {
    // t: the program clock, in ticks, at this packet as the original PCRs counted it.
    __int128 packets = __int128(shift.startPacket) + packetIndex - shift.firstPcrIndex;
    uint64_t t = WrapPcr(shift.timeBase.Ticks(static_cast<int64_t>(packets)) + shift.firstPcrValue);
    // Keeps the stamp's distance from the clock: with a stamp of 90000, t / 300 = 45000 and
    // pcrBase 1000, the result is 46000, still 45000 ahead.
    __int128 ts = __int128(DecodeTimestamp(field)) + (shift.pcrBase % kPtsModulus) - t / 300;
    __int128 m = kPtsModulus;
    ts %= m;
    if (ts < 0) ts += m;
    EncodeTimestampKeeping(field, static_cast<uint64_t>(ts));
}

bool ShiftPesTimestamps(std::span<uint8_t> pes, const PtsShift& shift, int64_t packetIndex) {
    // 00 00 01, stream id, length (2), flags (2), header length, then PTS and DTS.
    if (pes.size() < 9 || pes[0] != 0 || pes[1] != 0 || pes[2] != 1) return false;
    if ((pes[6] & 0xC0) != 0x80) return false;  // no optional PES header
    unsigned flags = pes[7] >> 6;
    if (flags == 0 || flags == 1) return false;
    size_t need = 9 + (flags == 3 ? 10 : 5);
    // Both the span and the declared header length must cover the stamps: 14 and 5 bytes for a PTS
    // alone, 19 and 10 with a DTS. Nothing has been written yet, so a false return leaves the
    // packet unchanged.
    if (pes.size() < need || pes[8] < need - 9) return false;
    ShiftPts(&pes[9], shift, packetIndex);
    // The same shift and packet index as for the PTS, so the gap between the two stamps stays the
    // same.
    if (flags == 3) ShiftPts(&pes[14], shift, packetIndex);
    return true;
}

}  // namespace orbitrax
