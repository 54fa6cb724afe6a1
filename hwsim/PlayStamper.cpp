#include "hwsim/PlayStamper.h"

#include <algorithm>
#include <span>

#include "ts/PacketView.h"
#include "ts/Pes.h"

namespace hwsim {

namespace {

// The board's clock in 90 kHz units added to a PTS or DTS field, modulo 2^33.
void AddToTimestamp(uint8_t* f, uint64_t add) {
    ts::EncodeTimestampKeeping(f, ts::DecodeTimestamp(f) + add);
}

}  // namespace

void PlayStamper::Reset() {
    m_sent = 0;
    m_partial.clear();
}

void PlayStamper::Configure(bool update, uint32_t packetSize, uint64_t rateNum, uint64_t rateDen) {
    const bool on = update && packetSize >= 188 && rateNum != 0 && rateDen != 0;
    // Bytes gathered under another size are dropped: if the new size were smaller than what is
    // held, the subtraction in Process would wrap.
    if (on != m_on || packetSize != m_packetSize) m_partial.clear();
    m_on = on;
    m_packetSize = packetSize;
    m_num = rateNum;
    m_den = rateDen;
}

uint64_t PlayStamper::TicksAt(uint64_t byteOffset) const {
    if (m_num == 0) return 0;
    // bytes x 8 bits x 27 MHz / (num / den bit/s)
    const unsigned __int128 t = static_cast<unsigned __int128>(byteOffset) * 8 * 27'000'000 * m_den / m_num;
    return static_cast<uint64_t>(t % ts::kPcrModulus);
}

void PlayStamper::Complete(uint8_t* bytes, uint64_t ticks) const {
    const ts::MutablePacketView p(std::span<uint8_t>(bytes, ts::kPacketSize));
    if (!p.HasSync()) return;
    if (p.HasPcr()) p.SetPcr(p.Pcr() + ticks);
    const std::size_t at = p.PayloadOffset();
    // The header's own flags say how many bytes it needs (14 for a PTS alone, 19 with a DTS): a PES start
    // as late as byte 174 is completed as the engine shifted it.
    if (!p.PayloadUnitStart() || !p.HasPayload() || at >= ts::kPacketSize) return;
    const std::span<uint8_t> pes(bytes + at, ts::kPacketSize - at);
    if (!ts::IsPesStart(pes) || !ts::StreamIdCarriesTimestamps(pes[3])) return;
    const ts::PesTimestamps found = ts::FindPesTimestamps(pes);
    if (!found.pts) return;
    AddToTimestamp(&pes[ts::kPesPtsOffset], ticks / ts::kPcrTicksPerBase);
    if (found.dts) AddToTimestamp(&pes[ts::kPesDtsOffset], ticks / ts::kPcrTicksPerBase);
}

void PlayStamper::Process(const uint8_t* data, std::size_t size,
                          const std::function<void(const uint8_t*, std::size_t)>& out) {
    if (!m_on) {
        m_sent += size;
        out(data, size);
        return;
    }
    while (size > 0) {
        const std::size_t take = std::min<std::size_t>(size, m_packetSize - m_partial.size());
        m_partial.insert(m_partial.end(), data, data + take);
        data += take;
        size -= take;
        if (m_partial.size() == m_packetSize) {
            // m_sent does not yet include this packet, so the clock is that of its first byte: 0
            // for the first packet after Reset.
            Complete(m_partial.data(), TicksAt(m_sent));
            m_sent += m_packetSize;
            out(m_partial.data(), m_partial.size());
            m_partial.clear();
        }
    }
}

}  // namespace hwsim
