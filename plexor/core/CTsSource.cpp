/*
 * Turns a TS into slot packets, one per call of Next, with a null packet wherever no data is due.
 * Open must come first, since it fixes the pacing and resets the counters. Plain input passes
 * through a buffer that Refill tops up and Find searches by layer, while S-TMCC input is handed
 * out strictly in file order. Both layers of a plain source share the buffer, the stuffing state
 * and the output count.
 */
#include "plexor/core/CTsSource.h"

#include <algorithm>
#include <cstring>

#include "plexor/core/PlexorMessages.h"
#include "plexor/core/PlexorResult.h"
#include "plexor/core/TmccInfo.h"
#include "ts/NullPacket.h"
#include "ts/PacketView.h"

namespace plexor {

namespace {

constexpr uint32_t kMinPacketSize = 188;
constexpr uint32_t kMaxPacketSize = 208;

struct NullTemplate {
    uint8_t bytes[kMaxPacketSize];
    NullTemplate() { ts::WriteNullPacket(bytes); }
};

uint16_t PidOf(const uint8_t* pkt) { return ts::PacketView(std::span<const uint8_t>(pkt, ts::kPacketSize)).Pid(); }

}  // namespace

const uint8_t* NullPacket() {
    static const NullTemplate t;
    return t.bytes;
}

// Splits A / C into a whole part, less the slot the data packet itself takes, and a sum of unit
// fractions. For 7 / 5 the base is 0 and the remainder 2 / 5 becomes 1 / 3 + 1 / 15, so 15 data
// packets get 5 + 1 nulls and fill 21 slots.
void CRateStuffing::Setup(uint64_t a, uint64_t c) {
    m_base = 0;
    m_carry = 0;
    m_divisors.clear();
    if (c == 0) return;
    m_base = a / c >= 1 ? a / c - 1 : 0;
    uint64_t r = a % c;
    if (r == 0) return;
    // Greedy unit fractions: R / C = 1 / w + (wR - C) / wC until C is a multiple of R. The
    // denominators only grow, so the first one out of range ends the list.
    while (c % r != 0) {
        const uint64_t w = c / r + 1;
        if (w > 0x7FFFFFFF || m_divisors.size() >= kMaxDivisors) return;
        if (c > UINT64_MAX / w) return;
        m_divisors.push_back(w);
        // Equals r - c % r, so the numerator shrinks each round and the loop must end. It needs
        // the old c, so it comes before c is widened.
        r = w * r - c;
        c = w * c;
    }
    if (c / r <= 0x7FFFFFFF && m_divisors.size() < kMaxDivisors) m_divisors.push_back(c / r);
}

// Changes the carry, so call it once for each n, in rising order. With divisors 3 and 15, packet
// 15 makes two nulls due: one follows it and the other waits for packet 16.
uint64_t CRateStuffing::After(uint64_t n) {
    for (uint64_t d : m_divisors) {
        if (n % d == 0) ++m_carry;
    }
    if (m_carry > 0) {
        --m_carry;
        return m_base + 1;
    }
    return m_base;
}

int CTsSource::Open(const CTsElement& ts) {
    Close();
    // Held as a pointer, not a copy: the element must stay in place until Close.
    m_ts = &ts;
    if (ts.IsDummy()) {
        OpenNull();
        m_ts = &ts;
        return kOk;
    }
    // Packets shorter than a TS packet or longer than the 208-byte form cannot be slotted.
    if (ts.m_packetSize < kMinPacketSize || ts.m_packetSize > kMaxPacketSize) {
        m_ui.ShowMessage(BoxKind::Error, msg::WithPath(msg::kErrCannotRead, ts.m_path));
        m_ts = nullptr;
        return kErrCannotRead;
    }
    if (!m_file.OpenRead(ts.m_path)) {
        m_ui.ShowMessage(BoxKind::Error, msg::WithPath(msg::kErrFileNotOpen, ts.m_path));
        m_ts = nullptr;
        return kErrFileNotOpen;
    }
    if (!m_file.Seek(ts.m_startOffset)) {
        m_file.Close();
        m_ui.ShowMessage(BoxKind::Error, msg::WithPath(msg::kErrCannotRead, ts.m_path));
        m_ts = nullptr;
        return kErrCannotRead;
    }
    m_open = true;
    m_eof = false;
    m_stopped = false;
    m_kind = ts.m_kind == kModeMuxSTmcc ? kModeMuxSTmcc : kModeMux;
    m_packetSize = ts.m_packetSize;
    m_copySize = static_cast<int>(std::min<uint32_t>(m_packetSize, kMuxPacketSize));
    m_delay = ts.m_initialDelay;
    m_split = !ts.m_lqPids.empty();
    for (int l = 0; l < 2; ++l) {
        const ModePattern p = PatternOf(ts.m_layer[l].m_mode);
        // Requiring b > 0 also keeps the modulus in NextPlain from being zero. Without a split,
        // layer 1 takes no null turns.
        m_turns[l] = LayerTurns{p.a, p.b, 0, p.b > 0 && (l == 0 || m_split)};
    }
    m_buf.assign(size_t(kSourceBufferPackets) * m_packetSize, 0);
    std::fill(std::begin(m_occupied), std::end(m_occupied), false);
    m_filled = 0;
    m_hint[0] = m_hint[1] = 0;
    m_sTmccNext = 0;
    m_skip = m_n = m_output = 0;
    // Slot capacity of the TS over its rate, both in 204-byte packets per frame period.
    m_stuffing.Setup(uint64_t(ts.EffectiveSlots()) * ts.m_rateDen * 629, uint64_t(ts.m_rateNum) * 14400);
    if (ts.m_rateNum == 0) m_eof = true;  // no rate: nothing to send
    return kOk;
}

void CTsSource::OpenNull() {
    Close();
    m_open = true;
    m_kind = kNull;
    m_copySize = kMuxPacketSize;
    m_delay = 0;
}

void CTsSource::Close() {
    m_file.Close();
    m_open = false;
    m_ts = nullptr;
    m_kind = kNull;
    m_eof = true;
}

const uint8_t* CTsSource::Next(int layer, int& rc) {
    rc = kOk;
    if (m_delay > 0) {
        --m_delay;
        return Null();
    }
    if (m_kind == kNull) return Null();
    if (m_kind == kModeMuxSTmcc) return NextSTmcc(rc);
    return NextPlain(layer & 1, rc);
}

const uint8_t* CTsSource::NextSTmcc(int& rc) {
    if (m_stopped) return Null();
    if (m_sTmccNext >= m_filled) {
        m_filled = 0;
        m_sTmccNext = 0;
        std::fill(std::begin(m_occupied), std::end(m_occupied), false);
        const int got = Refill();
        if (got < 0) {
            rc = got;
            return nullptr;
        }
        if (got == 0) return Null();
    }
    uint8_t* pkt = &m_buf[size_t(m_sTmccNext) * m_packetSize];
    m_occupied[m_sTmccNext++] = false;
    // Byte 188 exists only in the longer packet forms. After the stop, packets still buffered are
    // dropped too, and the message is not repeated.
    if (m_packetSize > 188 && (pkt[188] & kBasicChangeIndication)) {
        // The input announces a new configuration that this multiplex cannot follow.
        m_ui.ShowMessage(BoxKind::Error, msg::kChangeIndication);
        m_file.Close();
        m_stopped = true;
        return Null();
    }
    return pkt;
}

// Null turns come first and leave m_skip untouched, so stuffing nulls use up data turns. Every
// path without an error adds one to m_output, which therefore counts positions from the end of the
// initial delay. Once the file has ended, the counts run on with nulls.
const uint8_t* CTsSource::NextPlain(int layer, int& rc) {
    LayerTurns& t = m_turns[layer];
    if (t.active) {
        const bool nullTurn = t.pos >= t.a;
        t.pos = (t.pos + 1) % (t.a + t.b);
        if (nullTurn) {
            ++m_output;
            return Null();
        }
    }
    if (m_skip > 0) {
        --m_skip;
        ++m_output;
        return Null();
    }
    uint8_t* pkt = Take(layer, rc);
    if (rc != kOk) return nullptr;
    if (pkt) RewritePcr(pkt);
    ++m_n;
    m_skip = m_stuffing.After(m_n);
    ++m_output;
    return pkt ? pkt : Null();
}

bool CTsSource::Fits(int layer, const uint8_t* pkt) const {
    if (!m_split) return true;
    const uint16_t pid = PidOf(pkt);
    if (pid == ts::kNullPid) return true;
    return m_ts->HasLqPid(pid) == (layer == 1);
}

// Between refills entries are only released, so the search can resume at the hint. The returned
// packet still lies in m_buf and holds until a later refill overwrites it.
uint8_t* CTsSource::Find(int layer) {
    int i = m_hint[layer];
    for (; i < m_filled; ++i) {
        if (!m_occupied[i]) continue;
        uint8_t* pkt = &m_buf[size_t(i) * m_packetSize];
        if (Fits(layer, pkt)) {
            m_occupied[i] = false;
            m_hint[layer] = i + 1;
            return pkt;
        }
    }
    m_hint[layer] = i;
    return nullptr;
}

uint8_t* CTsSource::Take(int layer, int& rc) {
    if (uint8_t* pkt = Find(layer)) return pkt;
    // The first refill fills the buffer unless the file ends. If it brought nothing for this
    // layer, the second either returns 0 because the file has ended or finds every entry still
    // held and reports the full buffer.
    for (int refill = 0; refill < 2; ++refill) {
        const int got = Refill();
        if (got < 0) {
            rc = got;
            return nullptr;
        }
        if (got == 0) return nullptr;
        if (uint8_t* pkt = Find(layer)) return pkt;
    }
    return nullptr;
}

int CTsSource::Refill() {
    if (m_eof || !m_file.IsOpen()) return 0;
    int kept = 0;
    for (int i = 0; i < m_filled; ++i) {
        if (!m_occupied[i]) continue;
        if (kept != i) {
            std::memmove(&m_buf[size_t(kept) * m_packetSize], &m_buf[size_t(i) * m_packetSize], m_packetSize);
            m_occupied[kept] = true;
            m_occupied[i] = false;
        }
        ++kept;
    }
    m_filled = kept;
    // Entries have moved and new ones follow, so the old hints would skip packets.
    m_hint[0] = m_hint[1] = 0;
    if (kept == kSourceBufferPackets) {
        // Only a split source keeps packets back: the other layer has not taken its share.
        m_ui.ShowMessage(BoxKind::Error, msg::kBufferFull);
        return kErrBufferFull;
    }
    const size_t want = size_t(kSourceBufferPackets - kept) * m_packetSize;
    const long long got = m_file.Read(&m_buf[size_t(kept) * m_packetSize], want);
    if (got < 0) {
        m_file.Close();
        m_eof = true;
        m_ui.ShowMessage(BoxKind::Error, msg::WithPath(msg::kErrCannotRead, m_ts->m_path));
        return kErrCannotRead;
    }
    // A partial packet at the end of the file is dropped: with 204-byte packets, 1000 bytes give 4
    // packets and the last 184 bytes are ignored.
    const int packets = static_cast<int>(static_cast<size_t>(got) / m_packetSize);
    if (static_cast<size_t>(got) < want) {
        m_file.Close();
        m_eof = true;
    }
    for (int i = 0; i < packets; ++i) m_occupied[kept + i] = true;
    m_filled = kept + packets;
    return packets > 0 ? 1 : 0;
}

void CTsSource::RewritePcr(uint8_t* pkt) const {
    const ts::MutablePacketView packet(std::span<uint8_t>(pkt, ts::kPacketSize));
    if (!packet.HasPcr()) return;
    // m_output does not yet count this packet, so it is the packet's own zero-based position.
    // Without a reference the PCR stays as read.
    const uint64_t pcr = m_ts->PcrAt(packet.Pid(), static_cast<int64_t>(m_output));
    if (pcr == kNoPcr) return;
    ts::EncodePcrKeepingReserved(pcr, packet.PcrField());
}

}  // namespace plexor
