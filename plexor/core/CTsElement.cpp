/*
 * Derives slots, rate, duration and PCR values of one TS from its stored fields. SetRateFromSlots
 * needs m_contractSlots set first, and UpdateDuration needs the rate, so after a change of slots
 * they run in that order.
 */
#include "plexor/core/CTsElement.h"

#include <algorithm>

#include "plexor/core/RateMath.h"

namespace plexor {

uint16_t CTsElement::EffectiveSlots() const {
    uint32_t sum = 0;
    for (const auto& layer : m_layer) sum += EffectiveLayerSlots(layer.m_mode, layer.m_slots);
    return static_cast<uint16_t>(sum);
}

void CTsElement::UpdateDuration() {
    m_duration = TsDurationSuperFrames(m_fileSize, m_startOffset, m_initialDelay, m_packetSize, m_rateNum,
                                       m_rateDen);
}

void CTsElement::SetRateFromSlots() {
    const RateFraction r = RateFromSlots(m_contractSlots);
    m_rateNum = r.num;
    m_rateDen = r.den;
}

bool CTsElement::HasLqPid(uint16_t pid) const {
    return std::find(m_lqPids.begin(), m_lqPids.end(), pid) != m_lqPids.end();
}

// The first reference for the PID wins.
uint64_t CTsElement::PcrAt(uint16_t pid, int64_t n) const {
    for (const auto& ref : m_pcrRefs) {
        if (ref.m_pid == pid) return PcrAtPacket(ref.m_refPcr, ref.m_refIndex, n, ref.m_slots);
    }
    return kNoPcr;
}

}  // namespace plexor
