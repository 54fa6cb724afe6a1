/*
 * Holds the instrument's settings as plain data, so a default-constructed InstrumentSettings is a
 * complete starting state. The preset record embeds it, and Transfer in PresetRecord.cpp moves it
 * to and from a file. That function, not the order of declaration here, fixes the file order, so a
 * new field is stored only once it is added there too. The enumerations name values for fields
 * that are kept as plain integers, so a value read from a file may lie outside them.
 */
#pragma once
// The stored settings of the instrument: every field of the preset record, with its default. The
// time-packet clock is kept by CInstrument itself, since the record holds it in local time.

#include <cstdint>
#include <string>

enum StreamType : int16_t {
    kStreamMpeg2 = 0,
    kStreamDvb = 1,
    kStreamArib = 2,
    kStreamAtsc = 3,
    kStreamMTmcc = 4,
    kStreamSTmcc = 5,
    kStreamNonTs = 6,
    kStreamIsdbT = 7,
    kStreamPartialTs = 8,
};

enum ClockSource : int32_t {
    kClockInternal = 0,
    kClockExtRef10MHz = 1,
    kClockExtRef27MHz = 2,
    kClockExtParallel = 3,
    kClockExtSerial = 4,
    kClockExtRefIfft = 5,
};

// One byte wide, like m_positionUnit, which the record stores as a single byte.
enum PositionUnit : uint8_t { kUnitPackets = 15, kUnitSuperFrames = 16, kUnitBytes = 17 };

enum PlaySync : int32_t { kSyncTsPacket = 0, kSyncSuperFrame = 1, kSyncNonTs = 2 };

struct InstrumentSettings {
    int16_t m_standard = kStreamArib;
    int32_t m_ramSource = 0;
    int32_t m_recordMode = 0;
    int32_t m_numeric = 1;
    int32_t m_overwrite = 1;
    std::string m_dataFolder = "E:";
    std::string m_presetFolder = "E:";
    int32_t m_packetSize = 188;
    uint32_t m_rateNum = 1;
    uint32_t m_rateDen = 1;
    // The base of an MPEG-2 PCR has 33 bits, one more than a 32-bit field could hold.
    uint64_t m_pcrBase = 0;
    uint16_t m_pcrExt = 0;
    int32_t m_clockSource = kClockInternal;
    int32_t m_esRateFixed = 0;
    int32_t m_update = 1;
    int32_t m_sync = kSyncTsPacket;
    int32_t m_autoPlay = 0;
    int32_t m_psyncOn = 0;
    int32_t m_psyncInterval = 188;
    int32_t m_dvalidOn = 0;
    int32_t m_dvalidWidth = 188;
    uint8_t m_positionUnit = kUnitPackets;
    uint64_t m_startPos = 0;
    uint64_t m_stopPos = 0;
    uint64_t m_lastPos = 0;
    int32_t m_pcrStressOn = 0;
    // Signed so that -1 can stand outside the 13-bit PID range of 0 to 8191.
    int16_t m_pcrStressPid = -1;
    int16_t m_pcrStressPid2 = -1;
    int32_t m_pcrStressPattern = 0;
    int32_t m_pcrStressAmplitude = 0;
    int32_t m_pcrStressPeriod = 100;
    int32_t m_pcrStressPulseWidth = 50;
    int32_t m_externalStartStop = 0;
    int32_t m_spiOutput = 1;
    int32_t m_recordSizeMB = 50;
    int32_t m_triggerPercent = 0;
    int32_t m_recordFromSpi = 1;
    int32_t m_ignoreDvalid = 0;
    int32_t m_format = 9;      // parallel
    int32_t m_asiFormat = 12;  // packet
    int32_t m_clockRising = 1;
    int32_t m_level = 6;  // ECL
    int32_t m_termination = 1;
    int32_t m_singleEnded = 1;
    int32_t m_expansionIn = 1;
    int32_t m_throughOut = 1;
    int32_t m_usePsync = 1;
    // version >= 1100
    int32_t m_isdbtFile = 0;
    int32_t m_loop = 1;
    int32_t m_piClock = 18;  // x1
    int32_t m_positionFormat = 1;
    int32_t m_targetBySize = 0;
    int32_t m_unlimited = 0;
    int32_t m_recordSeconds = 0;
    // version >= 2000
    int32_t m_defaultPacketSize = 188;
    uint32_t m_defaultRateNum = 1;
    uint32_t m_defaultRateDen = 1;
    int32_t m_isdbtConvert = 1;
    int32_t m_timePacketMode = 0;
    int32_t m_extRefSelect = 0;
    // version >= 3010
    uint32_t m_extRefNum = 1;
    uint32_t m_extRefDen = 1;

    // Compares every member, so a field added above takes part without a change here.
    bool operator==(const InstrumentSettings&) const = default;
};
