#pragma once
// The 1394 option card's registers as its register layer uses them (LinkCard.cpp and
// LinkCardConnections.cpp): window 0 of the card, window 1 the link chip, and the chip's bits.

#include <cstddef>
#include <cstdint>

namespace orbitrax::linkchip {

// Window 0 of the card.
inline constexpr uint32_t kDataPathReg = 0, kLampReg = 8, kMaskReg = 12, kAckReg = 16, kPendingReg = 40,
                          kVersionReg = 44, kBusyReg = 48;
inline constexpr uint32_t kBusyBit = 1u << 3;
// Window 1, the link chip.
inline constexpr uint32_t kNodeIdReg = 8, kCycleTimerReg = 12, kSummaryReg = 20, kContextReg = 24,
                          kCycleEventsReg = 68, kCycleEnableReg = 72, kPhyReg = 84, kTxControlReg = 128,
                          kTxSizeReg = 132, kTxSyncReg = 136, kRxControlReg = 192, kGpioEventsReg = 200,
                          kGpioEnableReg = 204, kLinkEventsReg = 840, kLinkEnableReg = 880,
                          kTxFifoReg = 0xA00, kTxGoReg = 0xA04, kTxStatusReg = 0xA08, kRxSizeReg = 0xA10,
                          kRxDataReg = 0xA14;
inline constexpr uint32_t kEvSelfIds = 1u << 22, kEvRequest = 1u << 21, kEvCycleSecond = 1u << 6,
                          kEvLamp = 1u;
inline constexpr uint32_t kLinkEnable = 0xFFFF0000, kCycleEnable = kEvCycleSecond, kGpioEnable = kEvLamp;
inline constexpr uint32_t kRun = 1u << 31, kDone = 1u << 31;
inline constexpr uint32_t kPhyWriteBit = 1u << 30, kPhyReadBit = 1u << 31;
inline constexpr uint32_t kGapCount = 63, kInitiateReset = 0x40, kLinkActive = 0x80, kContender = 0x40;
inline constexpr uint32_t kTopologyMap = 0x1000;
inline constexpr int kLockAttempts = 10;       // a plug change: read, then compare-swap
inline constexpr int kPacketsBeforeRetry = 6;  // other packets before a request is sent again
inline constexpr std::size_t kInboxLimit = 8;  // FCP responses kept for a waiting operation

}  // namespace orbitrax::linkchip
