#include "orbitrax/engine/CTimeTableClock.h"

#include <algorithm>

#include "ts/Crc32.h"
#include "ts/Section.h"

namespace orbitrax {

namespace {

constexpr size_t kPacket = 188;
constexpr size_t kTdtSize = 8;
constexpr size_t kTdtFollowLimit = 180;  // a TDT starting beyond this cannot fit
constexpr uint64_t kFifoBytes = 8u << 20;

std::span<uint8_t> Head(std::span<uint8_t> p) {
    return p.first(std::min(p.size(), kPacket));
}
std::span<const uint8_t> Head(std::span<const uint8_t> p) {
    return p.first(std::min(p.size(), kPacket));
}

// 12-bit section_length at section offset 1; 0 when the header is not inside the packet.
size_t SectionLength(std::span<const uint8_t> p, size_t s) {
    if (s + ts::kSectionHeaderBytes > p.size()) return 0;
    return ts::SectionLength(&p[s]);
}

bool Fits(std::span<const uint8_t> p, size_t s, size_t total) {
    return s <= p.size() && total <= p.size() - s;
}

void WriteTime(std::span<uint8_t> p, size_t s, const CivilTime& t) {
    uint8_t utc[5];
    EncodeUtcTime(t, utc);
    std::copy(utc, utc + 5, p.begin() + s + 3);
}

// A TOT of non-zero length that lies wholly in the packet: time written, CRC recomputed.
bool RewriteTot(std::span<uint8_t> p, size_t s, const CivilTime& t) {
    size_t len = SectionLength(p, s);
    if (len < 9 || !Fits(p, s, 3 + len)) return false;  // time (5) and CRC (4) at least
    WriteTime(p, s, t);
    return ts::WriteSectionCrc(p.subspan(s, 3 + len), 3 + len - 4);
}

}  // namespace

bool RewriteTdtTot(std::span<uint8_t> packet, const CivilTime& t) {
    auto p = Head(packet);
    int start = ts::SectionStart(p);
    if (start < 0) return false;
    size_t s = static_cast<size_t>(start);
    if (p[s] == kTdtTableId) {
        if (!Fits(p, s, kTdtSize)) return false;
        WriteTime(p, s, t);
        size_t next = s + kTdtSize;
        if (next < p.size() && p[next] == kTotTableId) RewriteTot(p, next, t);
        return true;
    }
    if (p[s] == kTotTableId) {
        if (!RewriteTot(p, s, t)) return false;
        size_t next = s + 3 + SectionLength(p, s);
        if (next <= kTdtFollowLimit && Fits(p, next, kTdtSize) && p[next] == kTdtTableId &&
            SectionLength(p, next) != 0)
            WriteTime(p, next, t);
        return true;
    }
    return false;
}

bool ReadTdtTime(std::span<const uint8_t> packet, CivilTime& t) {
    auto p = Head(packet);
    int start = ts::SectionStart(p);
    if (start < 0) return false;
    size_t s = static_cast<size_t>(start);
    if (p[s] != kTdtTableId || !Fits(p, s, kTdtSize)) return false;
    t = DecodeUtcTime(&p[s + 3]);
    return true;
}

namespace {

// An STT wholly in the packet, with room for system_time (bytes 9 to 12) and the CRC.
bool SttAt(std::span<const uint8_t> p, size_t& s) {
    int start = ts::SectionStart(p);
    if (start < 0) return false;
    s = static_cast<size_t>(start);
    if (p[s] != kSttTableId) return false;
    size_t len = SectionLength(p, s);
    return len >= 14 && Fits(p, s, 3 + len);
}

}  // namespace

bool RewriteStt(std::span<uint8_t> packet, uint32_t systemTime) {
    auto p = Head(packet);
    size_t s = 0;
    if (!SttAt(p, s)) return false;
    p[s + 9] = static_cast<uint8_t>(systemTime >> 24);
    p[s + 10] = static_cast<uint8_t>(systemTime >> 16);
    p[s + 11] = static_cast<uint8_t>(systemTime >> 8);
    p[s + 12] = static_cast<uint8_t>(systemTime);
    size_t len = SectionLength(p, s);
    return ts::WriteSectionCrc(p.subspan(s, 3 + len), 3 + len - 4);
}

bool ReadSttGpsUtcOffset(std::span<const uint8_t> packet, uint8_t& offset) {
    auto p = Head(packet);
    size_t s = 0;
    if (!SttAt(p, s)) return false;
    offset = p[s + 13];
    return true;
}

bool ReadSttTime(std::span<const uint8_t> packet, uint32_t& systemTime) {
    auto p = Head(packet);
    size_t s = 0;
    if (!SttAt(p, s)) return false;
    systemTime =
        (uint32_t(p[s + 9]) << 24) | (uint32_t(p[s + 10]) << 16) | (uint32_t(p[s + 11]) << 8) | p[s + 12];
    return true;
}

void CTimeTableClock::Start(TimePacketMode mode, int64_t userStart, uint16_t timeCounter, uint64_t hostTenths) {
    const bool utc = m_tdtTotUtc;
    *this = CTimeTableClock{};
    m_tdtTotUtc = utc;
    m_mode = mode;
    m_userStart = ClampToMjdRange(userStart);
    Observe(timeCounter, hostTenths);
    TakeCounterBase();
    if (mode == TimePacketMode::User) {
        m_haveBase = true;
        m_base = m_userStart;
    }
}

void CTimeTableClock::Observe(uint16_t counter, uint64_t hostTenths) {
    constexpr int64_t kWrap = 65536;
    if (!m_seenCounter) {
        m_seenCounter = true;
        m_counter = counter;
    } else {
        // The counter is 16 bits; a step backwards is a wrap. Wraps that went by unseen (a long pause
        // with no time section read) are the host clock's elapsed time, rounded to whole wraps.
        int64_t step = static_cast<uint16_t>(counter - m_lastCounter);
        if (hostTenths != 0 && m_lastHostTenths != 0 && hostTenths > m_lastHostTenths) {
            const int64_t elapsed = static_cast<int64_t>(hostTenths - m_lastHostTenths);
            if (elapsed > kWrap / 2) step += (elapsed - step + kWrap / 2) / kWrap * kWrap;
        }
        m_counter += static_cast<uint64_t>(step);
    }
    m_lastCounter = counter;
    m_lastHostTenths = hostTenths;
}

void CTimeTableClock::TakeCounterBase() {
    m_counterBase = m_counter;
}

uint64_t CTimeTableClock::DelayTenths(const TimeInputs& in) {
    if (in.rate.num == 0) return 0;
    unsigned __int128 bytes = std::min<uint64_t>(in.bytesSent, kFifoBytes);
    // bytes x 8 bits / (27e6 x n / m bit/s), in tenths
    return static_cast<uint64_t>(bytes * 8 * in.rate.den * 10 /
                                 (static_cast<unsigned __int128>(27000000) * in.rate.num));
}

int64_t CTimeTableClock::SecondsPlayed(const TimeInputs& in) {
    uint64_t tenths = m_counter - m_counterBase;
    return static_cast<int64_t>((tenths + DelayTenths(in) + 5) / 10);
}

bool CTimeTableClock::RewriteTdtTotPacket(std::span<uint8_t> packet, const TimeInputs& in) {
    Observe(in.timeCounter, in.hostTenths);
    int64_t now;
    if (m_mode == TimePacketMode::Clock) {
        // DVB's TDT and TOT carry UTC (EN 300 468 5.2.5): the zone is the TOT descriptor's business.
        const int64_t clock = m_tdtTotUtc ? in.nowSeconds - in.utcOffsetSeconds : in.nowSeconds;
        now = clock + static_cast<int64_t>((DelayTenths(in) + 5) / 10);
    } else {
        if (!m_haveBase) {
            CivilTime first;
            if (!ReadTdtTime(packet, first)) return false;
            m_base = ClampToMjdRange(SecondsFromCivil(first));
            m_haveBase = true;
            TakeCounterBase();
        }
        now = m_base + SecondsPlayed(in);
    }
    // Past 2038-04-22 23:59:59 the 16-bit MJD starts again at 1900-03-01.
    return RewriteTdtTot(packet, CivilFromSeconds(WrapToMjdRange(now)));
}

bool CTimeTableClock::RewriteSttPacket(std::span<uint8_t> packet, const TimeInputs& in) {
    Observe(in.timeCounter, in.hostTenths);
    uint32_t streamTime = 0;
    uint8_t leapSeconds = 0;
    if (!ReadSttTime(packet, streamTime) || !ReadSttGpsUtcOffset(packet, leapSeconds)) return false;
    // system_time counts GPS seconds (ATSC A/65 6.1): a UTC time goes in with the table's own
    // GPS_UTC_offset added, so that a receiver that takes it off again shows the time meant.
    if (!m_haveSttBase) {
        // The first STT only sets the base.
        m_sttBase = m_mode == TimePacketMode::User ? UserGpsSeconds(leapSeconds) : streamTime;
        m_haveSttBase = true;
        TakeCounterBase();
        return false;
    }
    int64_t gps;
    if (m_mode == TimePacketMode::Clock)
        gps = GpsSecondsFromCivil(CivilFromSeconds(in.nowSeconds - in.utcOffsetSeconds)) + leapSeconds +
              static_cast<int64_t>((DelayTenths(in) + 5) / 10);
    else
        gps = m_sttBase + SecondsPlayed(in);
    // Before the GPS epoch there is no system_time: the table is left as the stream has it.
    if (gps < 0 || gps > INT64_C(0xFFFFFFFF)) return false;
    return RewriteStt(packet, static_cast<uint32_t>(gps));
}

int64_t CTimeTableClock::UserGpsSeconds(uint8_t leapSeconds) const {
    return GpsSecondsFromCivil(CivilFromSeconds(m_userStart)) + leapSeconds;
}

bool UserTimeFitsStt(int64_t userStartSeconds) {
    return GpsSecondsFromCivil(CivilFromSeconds(userStartSeconds)) >= 0;
}

}  // namespace orbitrax
