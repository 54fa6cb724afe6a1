#include "orbitrax/options/LinkConfigRom.h"

#include <algorithm>

namespace orbitrax {

namespace {

constexpr uint32_t kRom = 0x400;
constexpr uint32_t kBusName1394 = 0x31333934;
constexpr uint32_t kKeyVendorId = 0x03, kKeyModel04 = 0x04, kKeyModelId = 0x17, kKeyText = 0x81,
                   kKeyInstance = 0xC3, kKeyUnit = 0xD1;
constexpr std::size_t kMaxText = 20;
constexpr uint32_t kMaxDirectory = 64;

constexpr char kMinimalVendor[] = "Minial Cfg Vendor";
constexpr char kMinimalModel[] = "Minial Cfg Model";

uint32_t Text4(const char* s, std::size_t n, std::size_t at) {
    uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = (v << 8) | (at + k < n ? static_cast<uint8_t>(s[at + k]) : 0);
    return v;
}

// A block's header: length in quadlets, and the CRC of those quadlets.
uint32_t Header(const std::vector<uint32_t>& rom, std::size_t at, std::size_t length) {
    return (static_cast<uint32_t>(length) << 16) | Ieee1212Crc16(rom.data() + at + 1, length);
}

// The ROM of another node, read one quadlet at a time.
class RemoteRom {
public:
    explicit RemoteRom(const std::function<bool(uint32_t, uint32_t&)>& read) : m_read(read) {}
    bool Quadlet(uint32_t address, uint32_t& v) { return m_ok = m_ok && m_read(address, v); }
    bool Ok() const { return m_ok; }

    // The entries of the directory at `address`: (their own address, their value).
    std::vector<std::pair<uint32_t, uint32_t>> Directory(uint32_t address) {
        std::vector<std::pair<uint32_t, uint32_t>> entries;
        uint32_t header = 0;
        if (!Quadlet(address, header)) return entries;
        const uint32_t length = std::min<uint32_t>(header >> 16, kMaxDirectory);
        for (uint32_t i = 1; i <= length; ++i) {
            uint32_t e = 0;
            if (!Quadlet(address + 4 * i, e)) break;
            entries.emplace_back(address + 4 * i, e);
        }
        return entries;
    }
    // The text of the leaf an entry points to: from the leaf's third quadlet, up to a zero byte.
    bool Text(uint32_t entryAddress, uint32_t entry, std::string& out) {
        const uint32_t leaf = entryAddress + 4 * (entry & 0xFFFFFF);
        uint32_t header = 0;
        if (!Quadlet(leaf, header)) return false;
        const uint32_t length = header >> 16;
        std::string text;
        for (uint32_t i = 3; i <= length && text.size() < kMaxText; ++i) {
            uint32_t v = 0;
            if (!Quadlet(leaf + 4 * i, v)) return false;
            for (int s = 24; s >= 0 && text.size() < kMaxText; s -= 8) {
                const char c = static_cast<char>((v >> s) & 0xFF);
                if (c == 0) {
                    out = text;
                    return true;
                }
                text.push_back(c);
            }
        }
        out = text;
        return true;
    }
    // The text leaf that directly follows an entry of `key` in the directory.
    bool TextAfter(const std::vector<std::pair<uint32_t, uint32_t>>& dir, uint32_t key, std::string& out) {
        for (std::size_t i = 0; i + 1 < dir.size(); ++i)
            if ((dir[i].second >> 24) == key && (dir[i + 1].second >> 24) == kKeyText)
                return Text(dir[i + 1].first, dir[i + 1].second, out);
        return false;
    }
    bool TextIn(const std::vector<std::pair<uint32_t, uint32_t>>& dir, std::string& out) {
        for (const auto& [at, e] : dir)
            if ((e >> 24) == kKeyText) return Text(at, e, out);
        return false;
    }
    uint32_t Target(uint32_t at, uint32_t entry) const { return at + 4 * (entry & 0xFFFFFF); }

private:
    const std::function<bool(uint32_t, uint32_t&)>& m_read;
    bool m_ok = true;
};

}  // namespace

uint16_t Ieee1212Crc16(const uint32_t* quadlets, std::size_t count) {
    uint32_t crc = 0;
    for (std::size_t i = 0; i < count; ++i) {
        for (int shift = 28; shift >= 0; shift -= 4) {
            const uint32_t sum = ((crc >> 12) ^ (quadlets[i] >> shift)) & 0xF;
            crc = (crc << 4) ^ (sum << 12) ^ (sum << 5) ^ sum;
        }
    }
    return static_cast<uint16_t>(crc);
}

uint32_t OwnGuidHigh(uint32_t vendorId) {
    return ((vendorId & 0xFFFFFF) << 8) | 0x4F;
}
uint32_t OwnGuidLow(int mode) {
    return (0x707435u << 8) | static_cast<uint32_t>((mode / 2 + 2) & 0xFF);
}

std::vector<uint32_t> BuildOwnConfigRom(uint32_t vendorId, int mode) {
    vendorId &= 0xFFFFFF;
    const uint32_t guidHigh = OwnGuidHigh(vendorId), guidLow = OwnGuidLow(mode);
    std::vector<uint32_t> rom(kOwnRomQuadlets, 0);
    // Bus information block.
    rom[1] = kBusName1394;
    rom[2] = 0x00FF9000;  // no bus capabilities, cycle clock accuracy 0xFF, max_rec 9
    rom[3] = guidHigh;
    rom[4] = guidLow;
    // Root directory (5): vendor id, its text leaf (18), capabilities, unique id leaf (23), unit
    // directory (12), instance directory (15). An entry's offset counts from the entry itself.
    rom[6] = (kKeyVendorId << 24) | vendorId;
    rom[7] = (kKeyText << 24) | (18 - 7);
    rom[8] = (0x0Cu << 24) | 0x0083C0;
    rom[9] = (0x8Du << 24) | (23 - 9);
    rom[10] = (kKeyUnit << 24) | (12 - 10);
    rom[11] = (kKeyInstance << 24) | (15 - 11);
    // Unit directory (12) and instance directory (15).
    rom[13] = (0x12u << 24) | 0x00A02D;
    rom[14] = (0x13u << 24) | 0x010001;
    rom[16] = (kKeyModelId << 24) | 0;
    rom[17] = (kKeyText << 24) | (26 - 17);
    // Leaves: vendor text (18), unique id (23), model text (26).
    const std::string vendor = kOwnVendorText, model = kOwnModelText;
    for (std::size_t i = 0; i < 2; ++i) rom[21 + i] = Text4(vendor.data(), vendor.size(), 4 * i);
    rom[24] = guidHigh;
    rom[25] = guidLow;
    for (std::size_t i = 0; i < 3; ++i) rom[29 + i] = Text4(model.data(), model.size(), 4 * i);
    rom[5] = Header(rom, 5, 6);
    rom[12] = Header(rom, 12, 2);
    rom[15] = Header(rom, 15, 2);
    rom[18] = Header(rom, 18, 4);
    rom[23] = Header(rom, 23, 2);
    rom[26] = Header(rom, 26, 5);
    constexpr uint32_t kCrcLength = 0x21;
    rom[0] = (4u << 24) | (kCrcLength << 16) | Ieee1212Crc16(rom.data() + 1, kCrcLength);
    return rom;
}

NodeCatalogEntry ReadNodeTexts(const std::function<bool(uint32_t offset, uint32_t& value)>& read) {
    NodeCatalogEntry entry;
    RemoteRom rom(read);
    uint32_t q0 = 0;
    if (!rom.Quadlet(kRom, q0)) return entry;
    if ((q0 >> 24) == 1) {
        entry.guidHigh = q0 & 0xFFFFFF;
        entry.vendor = kMinimalVendor;
        entry.model = kMinimalModel;
        return entry;
    }
    uint32_t name = 0, high = 0, low = 0;
    if (!rom.Quadlet(kRom + 4, name) || name != kBusName1394) return entry;
    if (!rom.Quadlet(kRom + 12, high) || !rom.Quadlet(kRom + 16, low)) return entry;
    entry.guidHigh = high;
    entry.guidLow = low;
    const uint32_t rootAt = kRom + 4 * (1 + (q0 >> 24));
    const auto root = rom.Directory(rootAt);
    std::string vendor, model;
    const bool haveVendor = rom.TextAfter(root, kKeyVendorId, vendor);
    bool haveModel = rom.TextAfter(root, kKeyModel04, model);
    for (const auto& [at, e] : root) {
        if (haveModel) break;
        if ((e >> 24) == kKeyInstance) haveModel = rom.TextIn(rom.Directory(rom.Target(at, e)), model);
    }
    if (!haveModel) haveModel = rom.TextAfter(root, kKeyModelId, model);
    for (const auto& [at, e] : root) {
        if (haveModel) break;
        if ((e >> 24) == kKeyUnit)
            haveModel = rom.TextAfter(rom.Directory(rom.Target(at, e)), kKeyModelId, model);
    }
    if (!rom.Ok()) return entry;  // the texts of a ROM that could not be read whole stay unknown
    if (haveVendor) entry.vendor = vendor;
    if (haveModel) entry.model = model;
    return entry;
}

}  // namespace orbitrax
