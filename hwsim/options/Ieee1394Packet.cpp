/*
 * Builds and decodes the simulated bus's asynchronous packets as vectors of quadlets. The request
 * builders start from MakeRequest's three header quadlets and append what their tcode needs from
 * q3 on. ResponseTo turns a request's header round, so a reply needs no state beyond the request
 * itself. Data and BlockBytes go the other way and pick the payload's place by tcode.
 */
#include "hwsim/options/Ieee1394Packet.h"

#include <cstdio>

namespace hwsim::ieee1394 {

std::vector<uint32_t> AsyncPacket::Data() const {
    // A packet too short for its tcode gives an empty vector instead of a read past the end. Block
    // data comes with its padding; BlockBytes cuts that off.
    switch (Tcode()) {
        case kWriteQuadlet:
        case kReadQuadletResponse:
            return q.size() >= 4 ? std::vector<uint32_t>{q[3]} : std::vector<uint32_t>{};
        case kWriteBlock:
        case kReadBlockResponse:
        case kLockRequest:
        case kLockResponse:
            return q.size() > 4 ? std::vector<uint32_t>(q.begin() + 4, q.end()) : std::vector<uint32_t>{};
        default:
            return {};
    }
}

bool AsyncPacket::IsRequest() const {
    const uint32_t t = Tcode();
    return t == kWriteQuadlet || t == kWriteBlock || t == kReadQuadlet || t == kReadBlock ||
           t == kLockRequest;
}

AsyncPacket MakeRequest(uint16_t destination, uint16_t source, uint32_t label, uint32_t tcode,
                        uint64_t offset) {
    AsyncPacket p;
    // The label wraps at 64, so 65 goes out as 1. The offset is split 16/32: 0xFFFFF0000B00 puts
    // 0xFFFF in q1 and 0xF0000B00 in q2.
    p.q = {(uint32_t{destination} << 16) | ((label & 0x3F) << 10) | (1u << 8) | (tcode << 4),
           (uint32_t{source} << 16) | static_cast<uint32_t>((offset >> 32) & 0xFFFF),
           static_cast<uint32_t>(offset)};
    return p;
}

AsyncPacket QuadletRead(uint16_t destination, uint16_t source, uint32_t label, uint64_t offset) {
    return MakeRequest(destination, source, label, kReadQuadlet, offset);
}

AsyncPacket QuadletWrite(uint16_t destination, uint16_t source, uint32_t label, uint64_t offset,
                         uint32_t value) {
    AsyncPacket p = MakeRequest(destination, source, label, kWriteQuadlet, offset);
    p.q.push_back(value);
    return p;
}

AsyncPacket BlockWrite(uint16_t destination, uint16_t source, uint32_t label, uint64_t offset,
                       const std::vector<uint8_t>& bytes) {
    AsyncPacket p = MakeRequest(destination, source, label, kWriteBlock, offset);
    // The length counts the bytes before padding, in a 16-bit field. Five bytes 01 02 03 04 05
    // give q3 0x00050000, then 0x01020304 and 0x05000000.
    p.q.push_back(static_cast<uint32_t>(bytes.size()) << 16);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) v = (v << 8) | (i + k < bytes.size() ? bytes[i + k] : 0);
        p.q.push_back(v);
    }
    return p;
}

AsyncPacket CompareSwap(uint16_t destination, uint16_t source, uint32_t label, uint64_t offset,
                        uint32_t expected, uint32_t value) {
    AsyncPacket p = MakeRequest(destination, source, label, kLockRequest, offset);
    // The 8 is the length of the two quadlets that follow, expected value first.
    p.q.push_back((8u << 16) | kExtCompareSwap);
    p.q.push_back(expected);
    p.q.push_back(value);
    return p;
}

AsyncPacket ResponseTo(const AsyncPacket& request, uint32_t rcode, const std::vector<uint32_t>& data) {
    uint32_t tcode = kWriteResponse;
    switch (request.Tcode()) {
        case kReadQuadlet:
            tcode = kReadQuadletResponse;
            break;
        case kReadBlock:
            tcode = kReadBlockResponse;
            break;
        case kLockRequest:
            tcode = kLockResponse;
            break;
        default:
            break;
    }
    AsyncPacket p;
    // The ids swap places and the label is echoed, which lets the requester match the reply.
    p.q = {(uint32_t{request.Source()} << 16) | (request.Label() << 10) | (1u << 8) | (tcode << 4),
           (uint32_t{request.Destination()} << 16) | ((rcode & 0xF) << 12), 0};
    if (tcode == kReadQuadletResponse) {
        // q3 is present even without data, as with an error rcode, so the packet keeps its four
        // quadlets.
        p.q.push_back(data.empty() ? 0 : data[0]);
    } else if (tcode != kWriteResponse) {
        p.q.push_back((static_cast<uint32_t>(data.size() * 4) << 16) | request.ExtendedTcode());
        p.q.insert(p.q.end(), data.begin(), data.end());
    }
    return p;
}

std::vector<uint8_t> BlockBytes(const AsyncPacket& packet) {
    std::vector<uint8_t> out;
    for (uint32_t v : packet.Data())
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
    const uint32_t length = packet.DataLength();
    // Five bytes arrive as two quadlets and are cut from 8 back to 5. A quadlet write stays whole
    // because its q3 is the value, not a length.
    if (packet.Tcode() != kWriteQuadlet && length < out.size()) out.resize(length);
    return out;
}

// Node 1 with link active, gap count 63, speed 2 and contender set gives 0x817F8CE4. The inverse
// quadlet is not part of the result.
uint32_t SelfIdQuadlet(int phy, bool linkActive, int gapCount, int speed, bool contender) {
    // 10 | phy_ID | 0 | L | gap_cnt | sp | del | c | pwr | p0 p1 p2 | i | m; port 0 to the parent, port 1
    // to a child, port 2 not connected.
    return (2u << 30) | (static_cast<uint32_t>(phy & 0x3F) << 24) | (uint32_t{linkActive} << 22) |
           (static_cast<uint32_t>(gapCount & 0x3F) << 16) | (static_cast<uint32_t>(speed & 3) << 14) |
           (uint32_t{contender} << 11) | (4u << 8) | (3u << 6) | (2u << 4) | (1u << 2);
}

std::string HexBytes(const std::vector<uint8_t>& bytes) {
    std::string s;
    // Exactly a space, two digits and the terminator.
    char b[4];
    for (uint8_t v : bytes) {
        std::snprintf(b, sizeof b, "%s%02X", s.empty() ? "" : " ", v);
        s += b;
    }
    return s;
}

}  // namespace hwsim::ieee1394
