#pragma once
// Byte layouts of the TMCC signalling (ARIB STD-B20): the 48-byte TMCC information of an M-TMCC
// stream with the frame synchronisation bytes that carry it, and the 8-byte TMCC basic information
// of an S-TMCC packet.

#include <array>
#include <cstdint>

#include "plexor/core/CTmccElement.h"
#include "plexor/core/CTsElement.h"

namespace plexor {

inline constexpr int kTmccInfoBytes = 48;
inline constexpr int kFrameSyncBytes = 12;  // first byte of slots 0 to 11 of each frame
using TmccInfo = std::array<uint8_t, kTmccInfoBytes>;
// The 12 frame bytes of each of the 8 frames of a super-frame.
using SuperFrameSync = std::array<uint8_t, kFrameSyncBytes * kFramesPerSuperFrame>;
using BasicInfo = std::array<uint8_t, 8>;

// ChangeIndication, TransmitModeSlots, RelativeTsSlot, RelativeTsTsId, SendReceiveControl and
// Extension, most significant bit of byte 0 first.
TmccInfo BuildTmccInfo(const CTmccElement& tmcc, const CSlotAllocation& alloc);

// Frame f: 1B 95, information bytes 8f..8f+7 (frames 0 to 5; zeros in 6 and 7), then A3 40 in frame 0
// and 5C BF in the others.
SuperFrameSync BuildSuperFrameSync(const TmccInfo& info);

// Byte 188..195 of an S-TMCC packet for one TS; the frame and super-frame flags (bits 1 and 0 of
// byte 0) are left clear.
BasicInfo BuildBasicInfo(uint32_t switchOn, const CTsElement& ts);

// The TMCC information read back from a stream, field by field.
struct DecodedTmcc {
    uint8_t order = 0;
    ModeEntry modes[kMaxModesPerTmcc];
    uint8_t relTs[kSlotsPerFrame] = {};
    uint16_t tsIds[kLanes] = {};
    uint32_t switchOn = 0;
    uint8_t upLink = 0;
    uint32_t extFlag = 0;
    uint16_t extField[4] = {};  // the first word holds the top 13 bits of the 61
};
DecodedTmcc ParseTmccInfo(const TmccInfo& info);

// What the information says of one relative TS: its slots, its TS ID and up to two transmission modes
// with the slots of each (15 and 0 where none).
struct RelativeTsRecord {
    uint16_t tsId = 0xFFFF;
    uint16_t slots = 0;
    ModeEntry first;
    ModeEntry second;
};
// The four mode entries cover consecutive slot ranges from slot 0; each slot of a range counts for its
// relative TS under the entry's mode (a third mode of one TS is not counted).
void RelativeTsTable(const DecodedTmcc& tmcc, RelativeTsRecord (&out)[kLanes]);

inline constexpr uint8_t kBasicFrameStart = 0x02;
inline constexpr uint8_t kBasicSuperFrameStart = 0x01;
inline constexpr uint8_t kBasicChangeIndication = 0x04;

}  // namespace plexor
