/*
 * Cuts a byte stream into packets of the configured size and moves the clock fields in each one
 * forward by the time the bytes before it take at the configured rate. Process gathers bytes in
 * m_partial until a packet is whole, TicksAt turns m_sent into 27 MHz ticks, and Complete patches
 * the packet in place before it goes out. With stamping off the bytes go straight through but
 * still count in m_sent, so the clock keeps running.
 */
#include "hwsim/PlayStamper.h"

#include <algorithm>

namespace hwsim {

namespace {

constexpr uint64_t kPcrModulus = (uint64_t{1} << 33) * 300;
constexpr uint64_t kPtsModulus = uint64_t{1} << 33;

uint64_t ReadPcr(const uint8_t* f) {
    const uint64_t base = (uint64_t{f[0]} << 25) | (uint64_t{f[1]} << 17) | (uint64_t{f[2]} << 9) |
                          (uint64_t{f[3]} << 1) | (f[4] >> 7);
    const uint64_t ext = (uint64_t{f[4] & 1u} << 8) | f[5];
    return base * 300 + ext;
}

void WritePcr(uint8_t* f, uint64_t v) {
    const uint64_t base = v / 300, ext = v % 300;
    f[0] = static_cast<uint8_t>(base >> 25);
    f[1] = static_cast<uint8_t>(base >> 17);
    f[2] = static_cast<uint8_t>(base >> 9);
    f[3] = static_cast<uint8_t>(base >> 1);
    // 0x7E sets the six reserved bits between base and extension to 1; bit 8 of the extension
    // lands in bit 0.
    f[4] = static_cast<uint8_t>(((base & 1) << 7) | 0x7E | (ext >> 8));
    f[5] = static_cast<uint8_t>(ext);
}

void AddToTimestamp(uint8_t* f, uint64_t add) {
    uint64_t ts = (uint64_t((f[0] >> 1) & 7) << 30) | (uint64_t{f[1]} << 22) | (uint64_t(f[2] >> 1) << 15) |
                  (uint64_t{f[3]} << 7) | (f[4] >> 1);
    ts = (ts + add) % kPtsModulus;
    f[0] = static_cast<uint8_t>((f[0] & 0xF1) | ((ts >> 29) & 0x0E));
    f[1] = static_cast<uint8_t>(ts >> 22);
    f[2] = static_cast<uint8_t>((f[2] & 0x01) | ((ts >> 14) & 0xFE));
    f[3] = static_cast<uint8_t>(ts >> 7);
    f[4] = static_cast<uint8_t>((f[4] & 0x01) | ((ts << 1) & 0xFE));
}

bool StreamIdHasTimestamps(uint8_t id) {
    switch (id) {
        case 0xBC: case 0xBE: case 0xBF: case 0xF0: case 0xF1: case 0xF2: case 0xF8: case 0xFF:
            return false;
        default:
            return true;
    }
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

// 188 bytes at 1,504,000 bit/s last 1 ms, which gives 27,000 ticks. The product is formed in 128
// bits because even with m_den 1 it outgrows 64 bits after about 85 GB.
uint64_t PlayStamper::TicksAt(uint64_t byteOffset) const {
    if (m_num == 0) return 0;
    // bytes x 8 bits x 27 MHz / (num / den bit/s)
    const unsigned __int128 t = static_cast<unsigned __int128>(byteOffset) * 8 * 27'000'000 * m_den / m_num;
    return static_cast<uint64_t>(t % kPcrModulus);
}

void PlayStamper::Complete(uint8_t* p, uint64_t ticks) const {
    if (p[0] != 0x47) return;
    const bool payload = (p[3] & 0x10) != 0;
    std::size_t at = 4;
    if (p[3] & 0x20) {
        const uint8_t length = p[4];
        if (length >= 7 && (p[5] & 0x10)) WritePcr(&p[6], (ReadPcr(&p[6]) + ticks) % kPcrModulus);
        at = 5u + length;
    }
    // The 19 bytes are the 9-byte start of a PES header and two 5-byte timestamps. The test also
    // stops a large adaptation length, as 5 + 255 lies past 188.
    if (!(p[1] & 0x40) || !payload || at + 19 > 188) return;
    const uint8_t* pes = p + at;
    if (pes[0] != 0 || pes[1] != 0 || pes[2] != 1 || !StreamIdHasTimestamps(pes[3])) return;
    if ((pes[6] & 0xC0) != 0x80) return;
    const unsigned flags = pes[7] >> 6;
    // Flags 2 means a PTS alone and 3 a PTS and a DTS, 5 bytes each; with 0 or 1 there is nothing
    // to move.
    if (flags < 2 || pes[8] < (flags == 3 ? 10 : 5)) return;
    AddToTimestamp(p + at + 9, ticks / 300);
    if (flags == 3) AddToTimestamp(p + at + 14, ticks / 300);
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
