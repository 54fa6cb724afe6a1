#include "hwsim/options/ConfigRom.h"

namespace hwsim::ieee1394 {

uint16_t Crc16(const uint32_t* quadlets, std::size_t count) {
    uint32_t crc = 0;
    for (std::size_t i = 0; i < count; ++i) {
        for (int shift = 28; shift >= 0; shift -= 4) {
            const uint32_t sum = ((crc >> 12) ^ (quadlets[i] >> shift)) & 0xF;
            crc = (crc << 4) ^ (sum << 12) ^ (sum << 5) ^ sum;
        }
    }
    return static_cast<uint16_t>(crc);
}

RomImage::RomImage() {
    m_blocks.emplace_back();
}

int RomImage::AddDirectory() {
    m_blocks.emplace_back();
    return static_cast<int>(m_blocks.size()) - 1;
}

int RomImage::AddTextLeaf(const std::string& text) {
    std::vector<uint32_t> body = {0, 0};
    for (std::size_t i = 0; i < text.size(); i += 4) {
        uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k)
            v = (v << 8) | (i + k < text.size() ? static_cast<uint8_t>(text[i + k]) : 0);
        body.push_back(v);
    }
    return AddLeaf(body);
}

int RomImage::AddLeaf(const std::vector<uint32_t>& body) {
    m_blocks.push_back({body, {}});
    return static_cast<int>(m_blocks.size()) - 1;
}

void RomImage::Immediate(int directory, uint32_t key, uint32_t value) {
    m_blocks[static_cast<std::size_t>(directory)].body.push_back((key << 24) | (value & 0xFFFFFF));
}

void RomImage::Reference(int directory, uint32_t key, int target) {
    Block& b = m_blocks[static_cast<std::size_t>(directory)];
    b.refs.emplace_back(b.body.size(), target);
    b.body.push_back(key << 24);
}

std::vector<uint32_t> RomImage::Build(uint32_t busName, uint32_t capabilities, uint32_t guidHigh,
                                      uint32_t guidLow) const {
    // Where each block's header lands, in quadlets from the ROM's start.
    std::vector<std::size_t> at;
    std::size_t next = 5;
    for (const Block& b : m_blocks) {
        at.push_back(next);
        next += 1 + b.body.size();
    }
    std::vector<uint32_t> rom = {0, busName, capabilities, guidHigh, guidLow};
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        std::vector<uint32_t> body = m_blocks[i].body;
        for (const auto& [entry, target] : m_blocks[i].refs)
            body[entry] |= static_cast<uint32_t>(at[static_cast<std::size_t>(target)] - (at[i] + 1 + entry));
        rom.push_back((static_cast<uint32_t>(body.size()) << 16) | Crc16(body.data(), body.size()));
        rom.insert(rom.end(), body.begin(), body.end());
    }
    const std::size_t crcLength = rom.size() - 1;
    rom[0] = (4u << 24) | (static_cast<uint32_t>(crcLength) << 16) | Crc16(rom.data() + 1, crcLength);
    return rom;
}

}  // namespace hwsim::ieee1394
