#pragma once
// Configuration ROMs of the simulated 1394 devices, laid out as IEEE 1212 (and IEEE 1394 clause 8.3.2)
// has them: the bus information block, then the root directory, its directories and leaves. Every
// directory and leaf opens with its length in quadlets and the CRC-16 of those quadlets; an entry that
// points on (key type 2 leaf, 3 directory) holds the distance in quadlets from itself to its target.

#include <cstdint>
#include <string>
#include <vector>

namespace hwsim::ieee1394 {

// The CRC-16 of IEEE 1212 (clause 8.1.5) over quadlets.
uint16_t Crc16(const uint32_t* quadlets, std::size_t count);

class RomImage {
public:
    // Key values of the entries used here.
    static constexpr uint32_t kModuleVendorId = 0x03, kModelIdKey04 = 0x04, kNodeCapabilities = 0x0C,
                              kUnitSpecId = 0x12, kUnitSwVersion = 0x13, kModelId = 0x17, kTextLeaf = 0x81,
                              kUniqueIdLeaf = 0x8D, kInstanceDirectory = 0xC3, kUnitDirectory = 0xD1;

    RomImage();  // block 0 is the root directory
    int AddDirectory();
    int AddTextLeaf(const std::string& text);  // two zero quadlets, then the text in ASCII padded with zeros
    int AddLeaf(const std::vector<uint32_t>& body);
    void Immediate(int directory, uint32_t key, uint32_t value);
    void Reference(int directory, uint32_t key, int target);

    // The ROM as read from 0xFFFFF0000400: the four bus information quadlets given (bus info length 4,
    // CRC length and CRC filled in over the whole image), then the blocks.
    std::vector<uint32_t> Build(uint32_t busName, uint32_t capabilities, uint32_t guidHigh,
                                uint32_t guidLow) const;

private:
    struct Block {
        std::vector<uint32_t> body;
        std::vector<std::pair<std::size_t, int>> refs;  // entry index in body, target block
    };
    std::vector<Block> m_blocks;
};

// A minimal ROM (IEEE 1212 clause 7.2): one quadlet, bus info length 1 and the 24-bit vendor id.
inline std::vector<uint32_t> MinimalRom(uint32_t vendorId) {
    return {0x01000000u | (vendorId & 0xFFFFFF)};
}

}  // namespace hwsim::ieee1394
