#pragma once
// The modulator card's arithmetic, free of register access: the UHF channel table with its synthesiser
// words, the DAC calibration bytes, the calibration EEPROM image, and the coder and framer values that
// an ISDB-T configuration (ARIB STD-B31: mode, guard interval, layers A to C) programs.

#include <array>
#include <cstdint>

#include "orbitrax/analysis/AnalysisTypes.h"

namespace orbitrax {

constexpr int kModulatorFirstChannel = 13, kModulatorLastChannel = 62;
constexpr int kCalibrationChannels = 62;  // records 1 to 62; channels 13 to 62 are used

// One channel's I/Q DAC calibration.
struct CalRecord {
    int iFineGain = 0;     // 0 to 255
    int iCoarseGain = 15;  // 0 to 15
    int iOffset = 0;       // -1023 to 1023
    int qFineGain = 0;
    int qCoarseGain = 15;
    int qOffset = 0;
    bool operator==(const CalRecord&) const = default;
};
using CalibrationTable = std::array<CalRecord, kCalibrationChannels>;  // index: channel - 1

// 0, or which value is out of range (for the instrument's error codes).
enum class CalField { None, IFine, ICoarse, IOffset, QFine, QCoarse, QOffset };
CalField CheckCalRecord(const CalRecord& r);

// The channel table row: prescaler band value, R divider, A and B counters, DDS tuning word.
struct ChannelEntry {
    int band = 8;
    int r = 1;
    int a = 0;
    int b = 0;
    uint32_t dds = 0;
};
// Null outside 13 to 62.
const ChannelEntry* FindChannel(int channel);
// The five 24-bit words of the PLL for a row.
std::array<uint32_t, 5> PllWords(const ChannelEntry& e);
// Register 1028's band bits for a channel (bit 2 for 13 to 37, bits 7 and 6 outside 13 to 62).
uint32_t BandSelectBits(int channel);

// DAC registers 5 to 12 for a record.
std::array<uint8_t, 8> DacCalibrationBytes(const CalRecord& r);

// The EEPROM image: four words per channel record, words 248 to 254 zero, word 255 the checksum that
// makes the 16-bit sum of all words 0.
constexpr int kNvramWords = 256;
using NvramImage = std::array<uint16_t, kNvramWords>;
NvramImage BuildNvram(const CalibrationTable& table);
// 0, or 22 when the words do not sum to 0 (the table is then reset to defaults).
int ParseNvram(const NvramImage& words, CalibrationTable& table);
constexpr int kNvramChecksumError = 22;

// Coder and framer values for one configuration.
uint32_t CoderModeCode(uint8_t mode);                 // register 2172: 1 for mode 2, 2 for mode 3, else 0
uint32_t FramerModeGuard(uint8_t mode, uint8_t guard);  // register 3080
uint32_t CoderGuardCode(uint8_t guard);               // register 2144
uint32_t LayerByteCount(const analysis::IsdbtLayer& layer, uint8_t mode);  // V
// The five TMCC configuration bytes (registers 3200 to 3216), each already bit-reversed.
std::array<uint8_t, 5> TmccBytes(const analysis::IsdbtConfiguration& c);

// One register write of a programming sequence.
struct RegisterWrite {
    uint32_t offset = 0;
    uint32_t value = 0;
    bool operator==(const RegisterWrite&) const = default;
};
// The coder's layer registers for one configuration (2060 to 2168, then 2096, 2136, 2140, 2144).
std::array<RegisterWrite, 28> LayerRegisters(const analysis::IsdbtConfiguration& c);

}  // namespace orbitrax
