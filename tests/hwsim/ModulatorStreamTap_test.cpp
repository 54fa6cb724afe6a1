#include "hwsim/options/ModulatorStreamTap.h"

#include <gtest/gtest.h>

#include "hwsim/options/ModulatorBoard.h"

using hwsim::ModulatorBoard;
using hwsim::ModulatorStreamTap;

namespace {

// A 204-byte unit; an IIP unit carries its layer indicator 8 in byte 189 and `mode` in its data.
std::vector<uint8_t> Unit(bool iip, uint8_t mode = 0, uint16_t pid = 0x1FF0) {
    std::vector<uint8_t> u(204, 0);
    u[0] = 0x47;
    u[1] = static_cast<uint8_t>(pid >> 8);
    u[2] = static_cast<uint8_t>(pid);
    if (iip) {
        u[189] = 0x80;
        u[7] = mode;
    }
    return u;
}

struct CapturePort : hwsim::StreamPort {
    std::vector<uint8_t> bytes;
    void Write(const uint8_t* d, std::size_t n) override { bytes.insert(bytes.end(), d, d + n); }
};

}  // namespace

TEST(ModulatorStreamTap, PassesTheStreamOnAndRaisesAModeChangeWhenTheIipChanges) {
    ModulatorBoard board(3, 0x15);
    auto inner = std::make_unique<CapturePort>();
    CapturePort* out = inner.get();
    ModulatorStreamTap tap(std::move(inner), board);
    board.Write32(1, 4, 0xAA);   // interrupts enabled
    board.Write32(1, 24, 142);   // IIP capture armed

    std::vector<uint8_t> stream;
    for (const auto& u : {Unit(false), Unit(true, 0x61), Unit(false), Unit(true, 0x61), Unit(true, 0x91, 0x1FFF)})
        stream.insert(stream.end(), u.begin(), u.end());
    // Written in pieces that do not fall on unit boundaries.
    tap.Write(stream.data(), 300);
    tap.Write(stream.data() + 300, stream.size() - 300);
    EXPECT_EQ(out->bytes, stream);
    EXPECT_EQ(tap.IipsSeen(), 2);                // the null-PID unit is no IIP
    EXPECT_EQ(board.InterruptsRaised(), 0u);    // the same IIP twice: no change

    const auto changed = Unit(true, 0xA1);
    tap.Write(changed.data(), changed.size());
    EXPECT_EQ(board.InterruptsRaised(), 1u);
    EXPECT_EQ(board.Read32(1, 4) & 3u, 3u);     // the mode-change field is pending
    EXPECT_EQ(board.Read32(1, 24) & 1u, 1u);    // a new IIP is there to read
    board.Write32(1, 16, 4);
    std::vector<uint8_t> readOut;
    for (int i = 0; i < 16; ++i) readOut.push_back(static_cast<uint8_t>(board.Read32(1, 20)));
    EXPECT_EQ(readOut, std::vector<uint8_t>(changed.begin() + 4, changed.begin() + 20));
}
