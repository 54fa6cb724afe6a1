#include "tests/support/IndexedStreams.h"

#include <algorithm>

#include "ts/PacketView.h"

namespace test {

Bytes IndexedPacket(uint16_t pid, uint32_t index, int size, std::optional<uint64_t> pcr) {
    const Packet head = pcr ? PcrPacket(pid, uint8_t(index), *pcr, true, 0xA5)
                            : MakePacket(pid, false, uint8_t(index), 0, 0xA5);
    Bytes p(size_t(size), 0xA5);
    std::copy(head.begin(), head.end(), p.begin());
    for (int i = 0; i < 4; ++i) p[size_t(kIndexAt + i)] = uint8_t(index >> (24 - 8 * i));
    return p;
}

Bytes IndexedStream(uint32_t count, uint16_t pid, int size) {
    Bytes all;
    for (uint32_t i = 0; i < count; ++i) {
        const Bytes p = IndexedPacket(pid, i, size);
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

uint32_t IndexOf(const uint8_t* p) {
    return (uint32_t(p[kIndexAt]) << 24) | (uint32_t(p[kIndexAt + 1]) << 16) | (uint32_t(p[kIndexAt + 2]) << 8) |
           p[kIndexAt + 3];
}
uint16_t PidOf(const uint8_t* p) { return ts::PacketView(std::span<const uint8_t>(p, 188)).Pid(); }
bool IsNull(const uint8_t* p) { return PidOf(p) == ts::kNullPid; }
uint64_t PcrOf(const uint8_t* p) { return ts::PacketView(std::span<const uint8_t>(p, 188)).Pcr(); }

}  // namespace test
