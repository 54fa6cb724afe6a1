#pragma once
// What the 1394 link layer speaks on the bus: asynchronous transaction codes and acknowledges (IEEE
// 1394-1995 clause 6.2), the CSR addresses of the plug control registers, the isochronous resource
// manager and the FCP registers (IEEE 1212, IEC 61883-1), the plug register fields (IEC 61883-1 clause
// 7) and the AV/C command types, response codes and opcodes (AV/C Digital Interface Command Set, AV/C
// Tape Recorder/Player Subunit) that it uses.

#include <cstdint>

namespace orbitrax::ieee1394 {

enum Tcode : uint32_t {
    kTcWriteQuadlet = 0x0,
    kTcWriteBlock = 0x1,
    kTcWriteResponse = 0x2,
    kTcReadQuadlet = 0x4,
    kTcReadBlock = 0x5,
    kTcReadQuadletResponse = 0x6,
    kTcReadBlockResponse = 0x7,
    kTcLockRequest = 0x9,
    kTcLockResponse = 0xB,
    kTcSelfIds = 0xE,  // the link's bundle of self-ID quadlets in its receive FIFO
};
enum Ack : uint32_t { kAckComplete = 0x1, kAckPending = 0x2, kAckBusy = 0x4, kAckMissing = 0x10 };
enum Rcode : uint32_t { kRcComplete = 0x0, kRcAddressError = 0x7 };
constexpr uint32_t kExtCompareSwap = 2;

constexpr uint16_t kLocalBus = 0x3FF;
constexpr uint16_t NodeIdOf(int phy) {
    return static_cast<uint16_t>((kLocalBus << 6) | (phy & 0x3F));
}
// Remote addresses are bus 0x3FF, offset high 0xFFFF, and these low offsets.
constexpr uint16_t kOffsetHigh = 0xFFFF;
constexpr uint32_t kCsrLow = 0xF0000000;
constexpr uint32_t kCycleTime = 0xF0000200, kBusTime = 0xF0000204;
constexpr uint32_t kBandwidthAvailable = 0xF0000220, kChannelsAvailableHi = 0xF0000224,
                   kChannelsAvailableLo = 0xF0000228, kBroadcastChannel = 0xF0000234;
constexpr uint32_t kConfigRom = 0xF0000400;
constexpr uint32_t kOmpr = 0xF0000900, kOpcr0 = 0xF0000904, kImpr = 0xF0000980, kIpcr0 = 0xF0000984;
constexpr uint32_t kFcpCommand = 0xF0000B00, kFcpResponse = 0xF0000D00;
constexpr uint32_t kBandwidthAll = 4915, kBandwidthTaken = 3243;  // 1672 allocation units for the stream

namespace pcr {
constexpr bool Online(uint32_t v) {
    return v >> 31;
}
constexpr bool Broadcast(uint32_t v) {
    return (v >> 30) & 1;
}
constexpr int P2p(uint32_t v) {
    return static_cast<int>((v >> 24) & 0x3F);
}
constexpr int Channel(uint32_t v) {
    return static_cast<int>((v >> 16) & 0x3F);
}
constexpr bool Connected(uint32_t v) {
    return Broadcast(v) || P2p(v) > 0;
}
constexpr uint32_t WithP2p(uint32_t v, int n) {
    return (v & ~(0x3Fu << 24)) | (static_cast<uint32_t>(n & 0x3F) << 24);
}
constexpr uint32_t WithChannel(uint32_t v, int c) {
    return (v & ~(0x3Fu << 16)) | (static_cast<uint32_t>(c & 0x3F) << 16);
}
constexpr uint32_t WithRate(uint32_t v, int r) {
    return (v & ~(3u << 14)) | (static_cast<uint32_t>(r & 3) << 14);
}
constexpr int Plugs(uint32_t mpr) {
    return static_cast<int>(mpr & 0x1F);
}
}  // namespace pcr

namespace avc {
enum : uint8_t {
    kControl = 0x0,
    kStatus = 0x1,
    kSpecificInquiry = 0x2,
    kNotify = 0x3,
    kGeneralInquiry = 0x4,
    kNotImplemented = 0x08,
    kAccepted = 0x09,
    kStable = 0x0C,
    kChanged = 0x0D,
};
enum : uint8_t {
    kOpUnitInfo = 0x30,
    kOpSubunitInfo = 0x31,
    kOpConnect = 0x24,
    kOpPower = 0xB2,
    kOpTransportState = 0xD0,
    kOpRelativeTimeCounter = 0x57,
    kOpOutputSignalMode = 0x78,
    kOpRecordingFormat = 0xD2,
    kOpPlaybackFormat = 0xD3,
    kOpMediumInfo = 0xDA,
    kOpRecord = 0xC2,
    kOpPlay = 0xC3,
    kOpWind = 0xC4,
};
constexpr uint8_t kUnit = 0xFF, kTape = 0x20;
constexpr uint8_t kPowerOn = 0x70;
}  // namespace avc

}  // namespace orbitrax::ieee1394
