#pragma once
// Restamping of the time tables while a stream plays: DVB/ARIB TDT and TOT (PID 0x0014, ETSI EN 300 468
// 5.2.5 and 5.2.6) and the ATSC STT (PID 0x1FFB, ATSC A/65 6.1). The time written is the stream's own
// time continued, the clock's time, or a time the user chose, advanced by the board's time counter so
// that a looped file keeps counting forward.

#include <cstdint>
#include <span>

#include "orbitrax/engine/Mjd.h"
#include "orbitrax/engine/RateRatio.h"

namespace orbitrax {

constexpr uint16_t kTdtTotPid = 0x0014;
constexpr uint16_t kSttPid = 0x1FFB;
constexpr uint8_t kTdtTableId = 0x70;
constexpr uint8_t kTotTableId = 0x73;
constexpr uint8_t kSttTableId = 0xCD;

enum class TimePacketMode : int32_t {
    Stream = 0,  // continue the time of the first TDT (or STT) in the file
    Clock = 1,   // the current time
    User = 2,    // a start time the user chose
};

// Writes the time into a TDT or TOT at the packet's section start and into a TDT/TOT pair that shares the
// packet; TOT CRCs are recomputed. A section that would run past the 188-byte packet is left alone.
// True when something was written.
bool RewriteTdtTot(std::span<uint8_t> packet, const CivilTime& t);
// The UTC time of a TDT starting in the packet.
bool ReadTdtTime(std::span<const uint8_t> packet, CivilTime& t);

// Writes system_time (GPS seconds) into an STT starting in the packet and recomputes its CRC.
bool RewriteStt(std::span<uint8_t> packet, uint32_t systemTime);
bool ReadSttTime(std::span<const uint8_t> packet, uint32_t& systemTime);
// The STT's GPS_UTC_offset: the seconds GPS time is ahead of UTC, as the table itself carries them.
bool ReadSttGpsUtcOffset(std::span<const uint8_t> packet, uint8_t& offset);

// A user start time (seconds from MJD 0) that an STT can carry: not before the GPS epoch 1980-01-06.
bool UserTimeFitsStt(int64_t userStartSeconds);

// What the play engine knows when a time packet goes out.
struct TimeInputs {
    uint16_t timeCounter = 0;  // board offset 48: tenths of a second, 16 bits
    uint64_t bytesSent = 0;    // handed to the board so far
    RateRatio rate{1, 1};
    int64_t nowSeconds = 0;  // the clock's current time, seconds from MJD 0
    int64_t utcOffsetSeconds = 0;  // the local time zone: local time minus UTC
    // A monotonic clock in tenths of a second (0: none). A pause may leave the board's 16-bit counter
    // unread for longer than one wrap (6553.6 s); this tells how many wraps went by unseen.
    uint64_t hostTenths = 0;
};

class CTimeTableClock {
public:
    // userStart: seconds from MJD 0 (mode 2). The counter value marks the start of the play.
    void Start(TimePacketMode mode, int64_t userStart, uint16_t timeCounter, uint64_t hostTenths = 0);
    // The TDT/TOT of the clock mode carry UTC (DVB) rather than the local time (ARIB's JST).
    void SetTdtTotUtc(bool utc) { m_tdtTotUtc = utc; }

    // Rewrites the packet of the time PID; true when it was changed.
    bool RewriteTdtTotPacket(std::span<uint8_t> packet, const TimeInputs& in);
    bool RewriteSttPacket(std::span<uint8_t> packet, const TimeInputs& in);

    // Tenths of a second that the data already handed to the board (at most the 8 MiB FIFO) take to leave.
    static uint64_t DelayTenths(const TimeInputs& in);

private:
    void Observe(uint16_t counter, uint64_t hostTenths);
    int64_t SecondsPlayed(const TimeInputs& in);
    int64_t UserGpsSeconds(uint8_t leapSeconds) const;
    void TakeCounterBase();

    TimePacketMode m_mode = TimePacketMode::Stream;
    int64_t m_userStart = 0;
    bool m_haveBase = false;
    int64_t m_base = 0;  // TDT/TOT: seconds from MJD 0
    bool m_haveSttBase = false;
    int64_t m_sttBase = 0;  // GPS seconds
    bool m_tdtTotUtc = false;
    bool m_seenCounter = false;
    uint16_t m_lastCounter = 0;
    uint64_t m_lastHostTenths = 0;
    uint64_t m_counter = 0;  // unwrapped
    uint64_t m_counterBase = 0;
};

}  // namespace orbitrax
