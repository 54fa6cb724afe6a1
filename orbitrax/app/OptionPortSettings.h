#pragma once
// The option interface's stored values that the card library takes as plain switches (it is given a bool
// or a multiplier), and the stored settings of the option-port blocks: the preset record carries them,
// and the blocks (CIeee1394Port, CSmpte310mPort, CHwcIsdbTModulator) keep them.

#include <cstdint>

// ASI output format of the ASI option and of the option ports' ASI outputs.
enum class AsiFormat : int32_t { Byte = 11, Packet = 12 };
// Data format of the Univ I/F.
enum class DataFormat : int32_t { Parallel = 9, Serial = 10 };
// The Univ I/F's parallel-interface clock for ISDB-T files.
enum class PiClock : int32_t { X1 = 18, X2 = 19, X4 = 20, X8 = 21 };
// How the IEEE 1394 link connects.
enum class Ieee1394Mode : int32_t { Probe = 1, PointToPoint = 2, Tuner = 4 };

constexpr bool IsValid(AsiFormat f) { return f == AsiFormat::Byte || f == AsiFormat::Packet; }
constexpr bool IsValid(DataFormat f) { return f == DataFormat::Parallel || f == DataFormat::Serial; }
constexpr bool IsValid(PiClock c) { return c >= PiClock::X1 && c <= PiClock::X8; }
constexpr bool IsValid(Ieee1394Mode m) {
    return m == Ieee1394Mode::Probe || m == Ieee1394Mode::PointToPoint || m == Ieee1394Mode::Tuner;
}
// The multiplier of a PI clock (1 for any other value).
constexpr int PiMultiplier(PiClock c) {
    return c == PiClock::X2 ? 2 : c == PiClock::X4 ? 4 : c == PiClock::X8 ? 8 : 1;
}

struct Ieee1394PortSettings {
    Ieee1394Mode m_mode = Ieee1394Mode::PointToPoint;
    bool m_partialTs = true;
    bool m_inputAsi = false;  // record input: ASI, else IEEE 1394
    AsiFormat m_asiFormat = AsiFormat::Packet;
    int32_t m_reserved1 = 1;  // kept and stored; the 1394 option gives it its meaning
    int32_t m_reserved2 = 0;
    bool m_toTuner = false;

    bool operator==(const Ieee1394PortSettings&) const = default;
};

struct Smpte310mPortSettings {
    bool m_port310m = true;  // the SMPTE 310M port, else the ASI port
    bool m_vsb16 = false;    // 16VSB, else 8VSB
    AsiFormat m_asiFormat = AsiFormat::Packet;

    bool operator==(const Smpte310mPortSettings&) const = default;
};

struct IsdbTModulatorSettings {
    int32_t m_channel = 13;  // UHF 13 to 62
    int32_t m_value2 = 0;    // m_value2, m_value3 and m_value5 belong to the modulator option
    int32_t m_value3 = 1;
    AsiFormat m_asiFormat = AsiFormat::Packet;
    int32_t m_value5 = 1;

    bool operator==(const IsdbTModulatorSettings&) const = default;
};
