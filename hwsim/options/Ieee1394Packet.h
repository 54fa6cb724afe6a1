#pragma once
// The simulated IEEE 1394 bus's asynchronous packets (IEEE 1394-1995 clause 6.2), as quadlets without
// the header and data CRCs, which a simulated wire cannot corrupt:
//   q0  destination_ID (16) | tl (6) | rt (2) | tcode (4) | pri (4)
//   q1  source_ID (16) | destination_offset_high (16)      responses: source_ID | rcode (4) | 0 (12)
//   q2  destination_offset_low (32)                          responses: 0
//   q3  quadlet data (tcodes 0, 6) or data_length (16) | extended_tcode (16) (tcodes 1, 5, 7, 9, 11)
//   ... block data
// and the self-ID packets of a bus reset (clause 4.3.4.1): per node a quadlet and its inverse.

#include <cstdint>
#include <string>
#include <vector>

namespace hwsim::ieee1394 {

enum Tcode : uint32_t {
    kWriteQuadlet = 0x0,
    kWriteBlock = 0x1,
    kWriteResponse = 0x2,
    kReadQuadlet = 0x4,
    kReadBlock = 0x5,
    kReadQuadletResponse = 0x6,
    kReadBlockResponse = 0x7,
    kLockRequest = 0x9,
    kLockResponse = 0xB,
    kSelfIds = 0xE,  // the receive FIFO's bundle of self-ID quadlets after a bus reset
};

// Acknowledge codes (clause 6.2.4.11), and the link's event for a request nobody acknowledged.
enum Ack : uint32_t {
    kAckComplete = 0x1,
    kAckPending = 0x2,
    kAckBusy = 0x4,
    kAckDataError = 0xD,
    kAckTypeError = 0xE,
    kAckMissing = 0x10,
};

enum Rcode : uint32_t { kRespComplete = 0x0, kRespTypeError = 0x6, kRespAddressError = 0x7 };

constexpr uint32_t kExtCompareSwap = 2;
constexpr uint16_t kLocalBus = 0x3FF;
constexpr uint16_t NodeId(int phy) {
    return static_cast<uint16_t>((kLocalBus << 6) | (phy & 0x3F));
}
constexpr uint64_t kCsrBase = 0xFFFFF0000000ull;

struct AsyncPacket {
    std::vector<uint32_t> q;

    uint32_t Tcode() const { return q.empty() ? 0xF : (q[0] >> 4) & 0xF; }
    uint32_t Label() const { return q.empty() ? 0 : (q[0] >> 10) & 0x3F; }
    uint16_t Destination() const { return q.empty() ? 0 : static_cast<uint16_t>(q[0] >> 16); }
    uint16_t Source() const { return q.size() < 2 ? 0 : static_cast<uint16_t>(q[1] >> 16); }
    uint64_t Offset() const { return q.size() < 3 ? 0 : (static_cast<uint64_t>(q[1] & 0xFFFF) << 32) | q[2]; }
    uint32_t Rcode() const { return q.size() < 2 ? 0xF : (q[1] >> 12) & 0xF; }
    uint32_t DataLength() const { return q.size() < 4 ? 0 : q[3] >> 16; }
    uint32_t ExtendedTcode() const { return q.size() < 4 ? 0 : q[3] & 0xFFFF; }
    // Block data as quadlets (after q3), or the quadlet of a quadlet write or read response.
    std::vector<uint32_t> Data() const;
    bool IsRequest() const;
    bool IsResponse() const { return !IsRequest() && Tcode() != kSelfIds; }
};

AsyncPacket MakeRequest(uint16_t destination, uint16_t source, uint32_t label, uint32_t tcode,
                        uint64_t offset);
AsyncPacket QuadletRead(uint16_t destination, uint16_t source, uint32_t label, uint64_t offset);
AsyncPacket QuadletWrite(uint16_t destination, uint16_t source, uint32_t label, uint64_t offset,
                         uint32_t value);
AsyncPacket BlockWrite(uint16_t destination, uint16_t source, uint32_t label, uint64_t offset,
                       const std::vector<uint8_t>& bytes);
AsyncPacket CompareSwap(uint16_t destination, uint16_t source, uint32_t label, uint64_t offset,
                        uint32_t expected, uint32_t value);
// The response to `request`, from its destination: an rcode, and the data of a read or the old value of
// a lock.
AsyncPacket ResponseTo(const AsyncPacket& request, uint32_t rcode, const std::vector<uint32_t>& data = {});

// Bytes of block data, most significant byte of each quadlet first, cut to the data length.
std::vector<uint8_t> BlockBytes(const AsyncPacket& packet);

// A self-ID packet 0 (clause 4.3.4.1): phy id, link active, gap count, speed code (0 S100, 1 S200, 2
// S400), contender, and the port states (here one connected port beside the parent).
uint32_t SelfIdQuadlet(int phy, bool linkActive, int gapCount, int speed, bool contender);
constexpr int SelfIdPhy(uint32_t q) {
    return static_cast<int>((q >> 24) & 0x3F);
}
constexpr bool SelfIdLinkActive(uint32_t q) {
    return (q >> 22) & 1;
}
constexpr int SelfIdSpeed(uint32_t q) {
    return static_cast<int>((q >> 14) & 3);
}
constexpr bool SelfIdContender(uint32_t q) {
    return (q >> 11) & 1;
}

// "03 20 D0 7F" as text, for test failures.
std::string HexBytes(const std::vector<uint8_t>& bytes);

}  // namespace hwsim::ieee1394
