#pragma once
// Units of an ISDB-S multiplex (ARIB STD-B20): 48 slots per frame, 8 frames per super-frame, one
// 204-byte packet per slot and frame, and the transmission modes a layer may use.

#include <cstdint>

namespace plexor {

inline constexpr int kSlotsPerFrame = 48;
inline constexpr int kFramesPerSuperFrame = 8;
inline constexpr int kPacketsPerSuperFrame = kSlotsPerFrame * kFramesPerSuperFrame;  // 384
inline constexpr int kMuxPacketSize = 204;
inline constexpr int kFrameBytes = kSlotsPerFrame * kMuxPacketSize;                  // 9792
inline constexpr int kSuperFrameBytes = kFrameBytes * kFramesPerSuperFrame;          // 78336
inline constexpr int kLanes = 8;
inline constexpr int kMaxModesPerTmcc = 4;
inline constexpr int kOrderOfChangeCount = 32;

// The program has always used this double for one slot (1.179375 Mbps); kept so rates derived from
// slots come out as they always did.
inline constexpr double kSlotMbps = 1.1793749999999998;
// Frame period: 39936 symbols at 28.86 Mbaud = 23500800 / 629 periods of 27 MHz.
inline constexpr int64_t kFramePeriodNum = 23500800;
inline constexpr int64_t kFramePeriodDen = 629;
inline constexpr double kSuperFrameSeconds = 0.011070270270270272;
inline constexpr int64_t kPcrWrap = 600LL << 32;  // 2^33 * 300
inline constexpr uint64_t kNoPcr = ~0ULL;

// Document modes.
enum DocMode : int32_t {
    kModeMux = 1,        // plain TS files -> M-TMCC
    kModeDemux = 2,      // M-TMCC -> TS files
    kModeSTmcc = 3,      // one plain TS -> S-TMCC
    kModeMuxSTmcc = 4,   // S-TMCC files -> M-TMCC
};

// Transmission-mode codes as stored in every structure and file.
enum ModeCode : int32_t {
    kBpsk = 1,
    kQpsk12 = 2,
    kQpsk23 = 3,
    kQpsk34 = 4,
    kQpsk56 = 5,
    kQpsk78 = 6,
    kTc8psk = 7,
    kModeUnused = 15,
};

// A layer with a mode carries data in a out of every a + b slot packets and nulls in the other b.
struct ModePattern {
    uint32_t a;
    uint32_t b;
    uint32_t Group() const { return a + b; }
};

ModePattern PatternOf(int32_t code);
// Text of the mode lists (index = code - 1); nullptr for a code without an entry.
const char* ModeListText(int32_t code);

// Effective slots of one layer as the engine counts them: slots * a / (a + b), truncated.
uint32_t EffectiveLayerSlots(int32_t code, uint32_t slots);
// The editor's form: a * (slots / (a + b)).
uint32_t EditorEffectiveSlots(int32_t code, uint32_t slots);

// Tally index of a mode code (0 to 7), or -1 for a code that does not count (15, out of range).
inline int TallyIndex(int32_t code) { return (code >= 0 && code <= 7) ? code : -1; }

}  // namespace plexor
