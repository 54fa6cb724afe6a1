#pragma once
// The stored settings of the option-port blocks, as plain data: the preset record carries copies of
// them, and the blocks (CIeee1394Port, CSmpte310mPort, CHwcIsdbTModulator) are built on them.

#include <cstdint>

// Option interface enumerations, as stored.
enum OptionLevel : int32_t { kLevelEcl = 6, kLevelTtl = 7, kLevelLvds = 8 };
enum OptionFormat : int32_t { kFormatParallel = 9, kFormatSerial = 10 };
enum AsiFormat : int32_t { kAsiByte = 11, kAsiPacket = 12 };
enum PiClock : int32_t { kPiClockX1 = 18, kPiClockX2 = 19, kPiClockX4 = 20, kPiClockX8 = 21 };

struct Ieee1394PortSettings {
    int32_t m_mode = 2;  // 1 probe, 2 point-to-point connect, 4 connect to a tuner
    int32_t m_partialTs = 1;
    int32_t m_inputAsi = 0;  // record input: 1 ASI, 0 IEEE 1394
    int32_t m_asiFormat = kAsiPacket;
    int32_t m_reserved1 = 1;
    int32_t m_reserved2 = 0;
    int32_t m_toTuner = 0;

    bool operator==(const Ieee1394PortSettings&) const = default;
};

struct Smpte310mPortSettings {
    int32_t m_port310m = 1;  // 1 SMPTE 310M port, 0 ASI port
    int32_t m_vsb16 = 0;     // 0 8VSB, 1 16VSB
    int32_t m_asiFormat = kAsiPacket;

    bool operator==(const Smpte310mPortSettings&) const = default;
};

struct IsdbTModulatorSettings {
    int32_t m_channel = 13;  // UHF 13 to 62
    int32_t m_value2 = 0;
    int32_t m_value3 = 1;
    int32_t m_asiFormat = kAsiPacket;
    int32_t m_value5 = 1;

    bool operator==(const IsdbTModulatorSettings&) const = default;
};
