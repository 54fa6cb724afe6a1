#include "orbitrax/options/ModulatorTables.h"

#include <cstdlib>

namespace orbitrax {

namespace {

// Channels 13 to 62: A counter, B counter, DDS word (band value 8 and R divider 1 in every row).
struct Row {
    int a, b;
    uint32_t dds;
};
constexpr Row kChannels[50] = {
    {4, 7, 0x3E19999A},  {1, 8, 0x3A0CCCCD},  {1, 8, 0x3AC6E46E},  {2, 8, 0x3A9A2E8C},  {3, 8, 0x3A6ECE54},
    {5, 8, 0x396C8591},  {1, 8, 0x3DAF42F4},  {3, 8, 0x3C8C6AFC},  {5, 8, 0x3B7A6F4E},  {0, 9, 0x39A80000},
    {1, 9, 0x398381C1},  {7, 8, 0x3BCC9EA6},  {0, 9, 0x3BA00000},  {1, 9, 0x3B749A4D},  {4, 9, 0x39BAF287},
    {0, 10, 0x376F3333}, {2, 9, 0x3C914C1C},  {7, 9, 0x39551034},  {7, 9, 0x39EE2D5E},  {2, 9, 0x3E7BACF9},
    {8, 9, 0x3A633333},  {6, 9, 0x3C7D89D9},  {0, 10, 0x3B91999A}, {3, 10, 0x39FC2503}, {3, 10, 0x3A8DE128},
    {4, 10, 0x3A6B6DB7}, {5, 10, 0x3A49C9CA}, {7, 10, 0x397DCB09}, {7, 10, 0x3A08D3DD}, {0, 11, 0x39E9745D},
    {0, 11, 0x3A72E8BA}, {2, 11, 0x39ACCCCD}, {4, 10, 0x3E5B6DB7}, {4, 11, 0x3972C859}, {5, 11, 0x3956B5AD},
    {4, 11, 0x3A79BD38}, {6, 11, 0x39BBEA36}, {2, 11, 0x3CD33333}, {0, 12, 0x39840000}, {7, 11, 0x3A9E50D8},
    {1, 12, 0x39E59BB6}, {4, 11, 0x3D8E9BD3}, {5, 12, 0x388A237C}, {4, 12, 0x3993D70A}, {7, 12, 0x385BF60F},
    {7, 11, 0x3D9A4610}, {3, 12, 0x3B9745D2}, {4, 12, 0x3B77AE14}, {0, 13, 0x39A27627}, {1, 13, 0x39892492},
};

struct ChannelTable {
    std::array<ChannelEntry, 50> rows{};
    constexpr ChannelTable() {
        for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = {8, 1, kChannels[i].a, kChannels[i].b, kChannels[i].dds};
    }
};
constexpr ChannelTable kTable;

uint8_t Reverse8(uint8_t b) {
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i) r = static_cast<uint8_t>(r | (((b >> i) & 1) << (7 - i)));
    return r;
}

uint32_t Modulation(uint8_t code) { return code == 2 ? 2 : code == 3 ? 3 : 1; }  // DQPSK goes as QPSK

}  // namespace

CalField CheckCalRecord(const CalRecord& r) {
    if (r.iCoarseGain < 0 || r.iCoarseGain > 15) return CalField::ICoarse;
    if (r.iFineGain < 0 || r.iFineGain > 255) return CalField::IFine;
    if (r.iOffset < -1023 || r.iOffset > 1023) return CalField::IOffset;
    if (r.qCoarseGain < 0 || r.qCoarseGain > 15) return CalField::QCoarse;
    if (r.qFineGain < 0 || r.qFineGain > 255) return CalField::QFine;
    if (r.qOffset < -1023 || r.qOffset > 1023) return CalField::QOffset;
    return CalField::None;
}

const ChannelEntry* FindChannel(int channel) {
    if (channel < kModulatorFirstChannel || channel > kModulatorLastChannel) return nullptr;
    return &kTable.rows[static_cast<std::size_t>(channel - kModulatorFirstChannel)];
}

std::array<uint32_t, 5> PllWords(const ChannelEntry& e) {
    const uint32_t bandCode = e.band >= 64 ? 3 : e.band >= 32 ? 2 : e.band >= 16 ? 1 : 0;
    const uint32_t f = (bandCode << 22) + 16;
    return {f + 6, f + 2, f + 3, (static_cast<uint32_t>(e.r) & 0x3FFF) * 4,
            (static_cast<uint32_t>(e.b) & 0x1FFF) * 256 + (static_cast<uint32_t>(e.a) & 0x3F) * 4 + 1};
}

uint32_t BandSelectBits(int channel) {
    if (channel < kModulatorFirstChannel || channel > kModulatorLastChannel) return 0xC0;
    return channel <= 37 ? 0x04 : 0;
}

std::array<uint8_t, 8> DacCalibrationBytes(const CalRecord& r) {
    auto offset = [](int v, uint8_t& high, uint8_t& low) {
        const int m = std::abs(v);
        high = static_cast<uint8_t>(m / 4);
        low = static_cast<uint8_t>((m % 4) | (v >= 0 ? 0x80 : 0));
    };
    std::array<uint8_t, 8> b{};
    b[0] = static_cast<uint8_t>(r.iFineGain);
    b[1] = static_cast<uint8_t>(r.iCoarseGain);
    offset(r.iOffset, b[2], b[3]);
    b[4] = static_cast<uint8_t>(r.qFineGain);
    b[5] = static_cast<uint8_t>(r.qCoarseGain);
    offset(r.qOffset, b[6], b[7]);
    return b;
}

NvramImage BuildNvram(const CalibrationTable& table) {
    NvramImage w{};
    for (std::size_t c = 0; c < table.size(); ++c) {
        const CalRecord& r = table[c];
        w[4 * c] = static_cast<uint16_t>(r.iFineGain * 256 + r.iCoarseGain);
        w[4 * c + 1] = static_cast<uint16_t>(r.iOffset);
        w[4 * c + 2] = static_cast<uint16_t>(r.qFineGain * 256 + r.qCoarseGain);
        w[4 * c + 3] = static_cast<uint16_t>(r.qOffset);
    }
    uint16_t sum = 0;
    for (int i = 0; i < kNvramWords - 1; ++i) sum = static_cast<uint16_t>(sum + w[static_cast<std::size_t>(i)]);
    w[kNvramWords - 1] = static_cast<uint16_t>(-sum);
    return w;
}

int ParseNvram(const NvramImage& words, CalibrationTable& table) {
    uint16_t sum = 0;
    for (uint16_t v : words) sum = static_cast<uint16_t>(sum + v);
    if (sum != 0) {
        table.fill(CalRecord{});
        return kNvramChecksumError;
    }
    for (std::size_t c = 0; c < table.size(); ++c) {
        CalRecord& r = table[c];
        r.iFineGain = words[4 * c] >> 8;
        r.iCoarseGain = words[4 * c] & 0xFF;
        r.iOffset = static_cast<int16_t>(words[4 * c + 1]);
        r.qFineGain = words[4 * c + 2] >> 8;
        r.qCoarseGain = words[4 * c + 2] & 0xFF;
        r.qOffset = static_cast<int16_t>(words[4 * c + 3]);
    }
    return 0;
}

uint32_t CoderModeCode(uint8_t mode) { return mode == 2 ? 1 : mode == 3 ? 2 : 0; }

uint32_t FramerModeGuard(uint8_t mode, uint8_t guard) {
    static constexpr uint32_t kGuard[4] = {12, 8, 4, 0};  // 1/32, 1/16, 1/8, 1/4
    return CoderModeCode(mode) + kGuard[guard & 3];
}

uint32_t CoderGuardCode(uint8_t guard) { return 3u - (guard & 3u); }

uint32_t LayerByteCount(const analysis::IsdbtLayer& layer, uint8_t mode) {
    static constexpr uint32_t kRate[5] = {12, 16, 18, 20, 21};  // 1/2, 2/3, 3/4, 5/6, 7/8
    const uint32_t segments = layer.segments >= 1 && layer.segments <= 13 ? layer.segments : 0;
    const uint32_t m = layer.modulation == 2 ? 2 : layer.modulation == 3 ? 3 : 1;
    const uint32_t k = mode == 2 ? 2 : mode == 3 ? 4 : 1;
    const uint32_t r = layer.codingRate < 5 ? kRate[layer.codingRate] : 0;
    const int64_t v = int64_t{segments} * m * k * r * 204 - 2244;
    return v > 0 ? static_cast<uint32_t>(v) : 0;
}

std::array<uint8_t, 5> TmccBytes(const analysis::IsdbtConfiguration& c) {
    uint64_t bits = c.partialReception & 1u;
    for (const analysis::IsdbtLayer& l : c.layers) {
        const uint32_t modulation = l.modulation == 0 ? 1 : (l.modulation & 7u);
        const uint32_t word = (modulation << 10) | ((l.codingRate & 7u) << 7) | ((l.interleaving & 7u) << 4) |
                              (l.segments & 15u);
        bits = (bits << 13) | word;
    }
    std::array<uint8_t, 5> out{};
    for (int i = 0; i < 5; ++i) out[static_cast<std::size_t>(i)] = Reverse8(static_cast<uint8_t>(bits >> (32 - 8 * i)));
    return out;
}

std::array<RegisterWrite, 28> LayerRegisters(const analysis::IsdbtConfiguration& c) {
    static constexpr uint32_t kNumerator[5] = {1, 2, 3, 5, 7};
    std::array<RegisterWrite, 28> w{};
    std::size_t n = 0;
    for (uint32_t i = 0; i < 3; ++i) {
        const analysis::IsdbtLayer& l = c.layers[i];
        const uint32_t segments = l.segments >= 1 && l.segments <= 13 ? l.segments : 0;
        const uint32_t v = LayerByteCount(l, c.mode);
        w[n++] = {2060 + 4 * i, l.interleaving >= 1 && l.interleaving <= 3 ? l.interleaving : 0u};
        w[n++] = {2072 + 4 * i, segments * 4 + Modulation(l.modulation)};
        w[n++] = {2084 + 4 * i, l.codingRate < 5 ? kNumerator[l.codingRate] : 0u};
        w[n++] = {2100 + 12 * i, v & 0xFF};
        w[n++] = {2104 + 12 * i, (v >> 8) & 0xFF};
        w[n++] = {2108 + 12 * i, (v >> 16) & 0xFF};
        w[n++] = {2148 + 8 * i, (v / 12) & 0xFF};
        w[n++] = {2152 + 8 * i, (v / 3072) & 0xFF};
    }
    w[n++] = {2096, c.partialReception & 1u};
    w[n++] = {2136, 0};
    w[n++] = {2140, 0};
    w[n++] = {2144, CoderGuardCode(c.guardInterval)};
    return w;
}

}  // namespace orbitrax
