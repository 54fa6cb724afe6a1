#pragma once
// Configuration ROMs on the 1394 bus (IEEE 1212, IEEE 1394 clause 8.3.2): the instrument's own, and the
// vendor and model texts read out of another node's.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orbitrax {

// One node of the bus as the node catalogue keeps it.
struct NodeCatalogEntry {
    int32_t node = -1;  // physical node number; -1 an empty entry
    uint32_t guidHigh = 0xFFFFFFFFu;
    uint32_t guidLow = 0xFFFFFFFFu;
    std::string vendor = "Unknown Vendor";  // at most 20 characters
    std::string model = "Unknown Model";
};

constexpr char kOwnVendorText[] = "Velmora";
constexpr char kOwnModelText[] = "ZR5000 op.05";
constexpr std::size_t kOwnRomQuadlets = 35;  // 0x400 to 0x48B

// The CRC-16 of IEEE 1212 clause 8.1.5, over quadlets.
uint16_t Ieee1212Crc16(const uint32_t* quadlets, std::size_t count);

// The own GUID: the maker's vendor id then 0x4F; 0x707435 then mode / 2 + 2.
uint32_t OwnGuidHigh(uint32_t vendorId);
uint32_t OwnGuidLow(int mode);

// The own ROM as read from 0xFFFFF0000400: the bus information block (bus info length 4, CRC length
// 0x21), the root directory (module vendor id, its text leaf "Velmora", node capabilities 0x0083C0, the
// unique id leaf, a unit directory of AV/C unit spec id 0x00A02D and version 0x010001, an instance
// directory with model id 0 and its text leaf "ZR5000 op.05"), each block with its length and CRC.
std::vector<uint32_t> BuildOwnConfigRom(uint32_t vendorId, int mode);

// Reads another node's texts through quadlet reads of its ROM (offsets from 0xFFFFF0000000; `read` is
// false on a failed read). A minimal ROM gives "Minial Cfg Vendor" and "Minial Cfg Model" with the
// vendor id as GUID high; texts not found, and every failed read, leave "Unknown Vendor" and "Unknown
// Model".
NodeCatalogEntry ReadNodeTexts(const std::function<bool(uint32_t offset, uint32_t& value)>& read);

}  // namespace orbitrax
