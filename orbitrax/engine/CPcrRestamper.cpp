#include "orbitrax/engine/CPcrRestamper.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace orbitrax {

uint64_t WrapPcr(__int128 ticks) {
    __int128 m = ts::kPcrModulus;
    __int128 r = ticks % m;
    if (r < 0) r += m;
    return static_cast<uint64_t>(r);
}

TimeBase TimeBase::For(uint32_t packetSize, const RateRatio& rate) {
    TimeBase tb;
    tb.num = uint64_t(packetSize) * 8 * rate.den;
    tb.den = rate.num == 0 ? 1 : rate.num;
    return tb;
}

__int128 TimeBase::Ticks(int64_t packets) const {
    __int128 p = __int128(packets) * num;
    __int128 d = den;
    __int128 q = p / d;
    if ((p % d) != 0 && p < 0) --q;  // floor for packets before the first PCR
    return q;
}

void CPcrRestamper::PcrField(int pid, uint8_t out[6]) {
    __int128 value = m_initial;
    if (m_stress && pid == m_stressPid) {
        // The deviation goes in as a 32-bit integer, truncated, and held to that range (a saw reaches
        // twice its amplitude; converting a double beyond it is undefined).
        const double v = std::trunc(m_stress->StressValue());
        value += static_cast<int32_t>(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
    }
    ts::EncodePcr(WrapPcr(value), out);
}

void ShiftPts(uint8_t field[5], const PtsShift& shift, int64_t packetIndex) {
    // t: the program clock, in ticks, at this packet as the original PCRs counted it.
    __int128 packets = __int128(shift.startPacket) + packetIndex - shift.firstPcrIndex;
    uint64_t t = WrapPcr(shift.timeBase.Ticks(static_cast<int64_t>(packets)) + shift.firstPcrValue);
    __int128 v = __int128(ts::DecodeTimestamp(field)) + (shift.pcrBase % ts::kPtsModulus) - t / ts::kPcrTicksPerBase;
    const __int128 m = ts::kPtsModulus;
    v %= m;
    if (v < 0) v += m;
    ts::EncodeTimestampKeeping(field, static_cast<uint64_t>(v));
}

bool ShiftPesTimestamps(std::span<uint8_t> pes, const PtsShift& shift, int64_t packetIndex) {
    const ts::PesTimestamps found = ts::FindPesTimestamps(pes);
    if (!found.pts) return false;
    ShiftPts(&pes[ts::kPesPtsOffset], shift, packetIndex);
    if (found.dts) ShiftPts(&pes[ts::kPesDtsOffset], shift, packetIndex);
    return true;
}

}  // namespace orbitrax
