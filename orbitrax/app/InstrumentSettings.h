#pragma once
// The stored settings of the instrument: every field of the preset record, typed, with its default, and the
// rules that keep the fields sound among themselves (ranges, P-sync and D-valid, the PCR initial value,
// the PCR stress). A value type: the instrument holds one and hands out a const reference, and the preset
// record maps the file's integers to these types and back (PresetRecord.cpp). The rules that need more
// than the settings (the fitted option board, the mode, a running playback) are the instrument's own.
//
// The time-packet clock is kept by the instrument beside these, since the record holds it in local time.
// Each setter returns kInstrumentOk, or kInstrumentRefused and changes nothing.

#include <cstdint>
#include <string>

#include "orbitrax/analysis/NumericFormat.h"
#include "orbitrax/app/InstrumentResult.h"
#include "orbitrax/app/OptionPortSettings.h"
#include "orbitrax/engine/CClockProgrammer.h"
#include "orbitrax/engine/OptionInterface.h"
#include "orbitrax/engine/CPcrStress.h"
#include "orbitrax/engine/PlayCardSetup.h"
#include "orbitrax/engine/CTimeTableClock.h"
#include "ts/StreamType.h"

// Unit of the start, stop and last positions: packets of the file's size, super-frames of 384 packets of 204
// bytes (78336 bytes), or bytes.
enum class PositionUnit : uint8_t { Packets = 15, SuperFrames = 16, Bytes = 17 };
// The external start/stop input.
enum class TriggerEdge : int32_t { Off = 0, Rising = 1, Falling = 2 };
// The start/stop dialog shows positions as a time or as packets.
enum class PositionFormat : int32_t { Time = 0, Packets = 1 };
// The external reference frequency: 10 MHz, 27 MHz, the ISDB-T IFFT clock, or the ratio m_extRefNum /
// m_extRefDen of 27 MHz (any number from 3 on means the ratio).
enum class ExternalReference : int32_t { Ref10MHz = 0, Ref27MHz = 1, IsdbtIfft = 2, UserRatio = 3 };

// The PCR stress as a whole (it is set and shown as one).
struct PcrStressSetting {
    bool on = false;
    int pid = -1;   // the stressed PCR PID; -1 none
    int pid2 = -1;  // the second PID of the tree item that was chosen; -1 when set remotely
    orbitrax::StressPattern pattern = orbitrax::StressPattern::Sine;
    int32_t amplitude = 0;  // 27 MHz ticks
    int32_t period = 100;   // packets
    int32_t pulseWidth = 50;

    bool operator==(const PcrStressSetting&) const = default;
};

// The two SMPTE 310M rates as ratios of 27 Mbit/s: 8VSB 19.392658, 16VSB 38.785317 Mbit/s.
constexpr uint32_t kVsbRateNum = 4637;
constexpr uint32_t kVsb8RateDen = 6456;
constexpr uint32_t kVsb16RateDen = 3228;

struct InstrumentSettings {
    // ---- Fields, in the order of the preset record ----
    ts::StreamType m_standard = ts::StreamType::Arib;  // the analysis's standard, MPEG2 to ATSC
    bool m_ramSource = false;                          // play source and record target: RAM, else disk
    bool m_recordMode = false;
    orbitrax::analysis::NumericFormat m_numeric = orbitrax::analysis::NumericFormat::Hex;
    bool m_overwrite = true;  // a capture overwrites the current record file, else a new one each time
    std::string m_dataFolder = "E:";
    std::string m_presetFolder = "E:";
    int32_t m_packetSize = 188;  // 188, 204, 208; 0 Non TS; 192 PartialTS
    uint32_t m_rateNum = 1;      // play rate = 27 Mbit/s x m_rateNum / m_rateDen
    uint32_t m_rateDen = 1;
    uint64_t m_pcrBase = 0;  // PCR initial value: 33 bits of base ...
    uint16_t m_pcrExt = 0;   // ... and 9 of extension
    orbitrax::ClockSource m_clockSource = orbitrax::ClockSource::Internal;
    bool m_esRateFixed = false;
    bool m_update = true;  // restamping while playing
    orbitrax::PlaySync m_sync = orbitrax::PlaySync::TsPacket;
    bool m_autoPlay = false;
    bool m_psyncOn = false;
    int32_t m_psyncInterval = 188;  // 16 to 255
    bool m_dvalidOn = false;
    int32_t m_dvalidWidth = 188;  // 16 to 255, not above the interval
    PositionUnit m_positionUnit = PositionUnit::Packets;
    uint64_t m_startPos = 0;
    uint64_t m_stopPos = 0;  // inclusive
    uint64_t m_lastPos = 0;  // the last unit of the file
    bool m_pcrStressOn = false;
    int16_t m_pcrStressPid = -1;
    int16_t m_pcrStressPid2 = -1;
    orbitrax::StressPattern m_pcrStressPattern = orbitrax::StressPattern::Sine;
    int32_t m_pcrStressAmplitude = 0;
    int32_t m_pcrStressPeriod = 100;
    int32_t m_pcrStressPulseWidth = 50;
    TriggerEdge m_externalStartStop = TriggerEdge::Off;
    bool m_spiOutput = true;
    int32_t m_recordSizeMB = 50;
    int32_t m_triggerPercent = 0;  // of the target, before the trigger
    bool m_recordFromSpi = true;   // record source: the main board's SPI input, else the option interface
    bool m_ignoreDvalid = false;
    DataFormat m_format = DataFormat::Parallel;
    AsiFormat m_asiFormat = AsiFormat::Packet;
    bool m_clockRising = true;
    orbitrax::SignalLevel m_level = orbitrax::SignalLevel::Ecl;
    bool m_termination = true;
    bool m_singleEnded = true;  // receive single-ended, else differential
    bool m_expansionIn = true;  // DHEI input port: Expansion In, else Out
    bool m_throughOut = true;
    bool m_usePsync = true;
    // version >= 1100
    bool m_isdbtFile = false;
    bool m_loop = true;
    PiClock m_piClock = PiClock::X1;
    PositionFormat m_positionFormat = PositionFormat::Packets;
    bool m_targetBySize = false;  // record target: the file size, else the time
    bool m_unlimited = false;
    int32_t m_recordSeconds = 0;
    // version >= 2000
    int32_t m_defaultPacketSize = 188;  // the opened file's own
    uint32_t m_defaultRateNum = 1;      // the opened file's own rate
    uint32_t m_defaultRateDen = 1;
    bool m_isdbtConvert = true;
    orbitrax::TimePacketMode m_timePacketMode = orbitrax::TimePacketMode::Stream;
    ExternalReference m_extRefSelect = ExternalReference::Ref10MHz;
    // version >= 3010
    uint32_t m_extRefNum = 1;
    uint32_t m_extRefDen = 1;

    // Compares every member, so a field added above takes part without a change here.
    bool operator==(const InstrumentSettings&) const = default;

    // ---- Rules among the fields ----
    // Any on/off; off also switches D-valid off (D-valid needs P-sync).
    int SetPsyncOn(bool on);
    // 16 to 255; a D-valid width above it comes down to it.
    int SetPsyncInterval(int bytes);
    // Only while P-sync is on.
    int SetDvalidOn(bool on);
    // 16 to 255, and not above the P-sync interval.
    int SetDvalidWidth(int bytes);
    // 33 bits of base, 9 of extension, as the PCR field holds them.
    int SetPcrInitial(uint64_t base, uint16_t ext);
    // A known pattern; PIDs -1 to 0x1FFF.
    int SetPcrStress(const PcrStressSetting& stress);
    PcrStressSetting PcrStress() const;
    // A known reference; the ratio's terms not 0.
    int SetExternalReference(ExternalReference select, uint32_t num, uint32_t den);
    // Any ratio without a zero term, reduced.
    int SetDefaultRate(uint32_t num, uint32_t den);

    double RateMbps() const;

    // Start and stop positions as times at the play rate: bytes x 8 / rate, rounded to the nearest
    // second; a time back to a position is cut to a whole unit. Units: the output packet, the
    // super-frame of 78,336 bytes, or the byte.
    uint64_t PositionUnitBytes() const;
    int64_t PositionSeconds(uint64_t position) const;
    uint64_t PositionAtSeconds(int64_t seconds) const;
};

// ---- The values each field may take (a setter refuses any other) ----
// 188, 204, 208, 0 (Non TS) or 192 (PartialTS).
constexpr bool IsOutputPacketSize(int size) {
    return size == 188 || size == 204 || size == 208 || size == 0 || size == 192;
}
constexpr bool IsValid(orbitrax::ClockSource s) {
    return s >= orbitrax::ClockSource::Internal && s <= orbitrax::ClockSource::ExtRefIfft;
}
constexpr bool IsValid(orbitrax::PlaySync s) {
    return s >= orbitrax::PlaySync::TsPacket && s <= orbitrax::PlaySync::NonTs;
}
constexpr bool IsValid(orbitrax::SignalLevel l) {
    return l >= orbitrax::SignalLevel::Ecl && l <= orbitrax::SignalLevel::Lvds;
}
constexpr bool IsValid(orbitrax::analysis::NumericFormat n) {
    return n >= orbitrax::analysis::NumericFormat::Decimal && n <= orbitrax::analysis::NumericFormat::Octal;
}
constexpr bool IsValid(orbitrax::TimePacketMode m) {
    return m >= orbitrax::TimePacketMode::Stream && m <= orbitrax::TimePacketMode::User;
}
constexpr bool IsValid(PositionUnit u) { return u >= PositionUnit::Packets && u <= PositionUnit::Bytes; }
constexpr bool IsValid(TriggerEdge e) { return e >= TriggerEdge::Off && e <= TriggerEdge::Falling; }
constexpr bool IsValid(PositionFormat f) { return f == PositionFormat::Time || f == PositionFormat::Packets; }
constexpr bool IsValid(ExternalReference r) { return r >= ExternalReference::Ref10MHz; }
// One of the two SMPTE 310M rates, reduced.
constexpr bool IsVsbRate(uint32_t num, uint32_t den) {
    return num == kVsbRateNum && (den == kVsb8RateDen || den == kVsb16RateDen);
}
