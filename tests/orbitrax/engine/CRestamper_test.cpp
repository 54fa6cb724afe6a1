// Restamping of single packets: the PTS/DTS time base against the play and default rates.

#include "orbitrax/engine/CRestamper.h"

#include <gtest/gtest.h>

#include "tests/support/StreamBuilder.h"
#include "ts/Pes.h"

using namespace orbitrax;

namespace {

constexpr uint16_t kVideo = 0x102;

PlaySettings Restamping(uint32_t filePacket, uint32_t outputPacket, bool insertion) {
    PlaySettings s;
    s.update = true;
    s.filePacketSize = filePacket;
    s.outputPacketSize = outputPacket;
    s.insertion = insertion;
    s.playRate = RateRatio{2, 1};                          // 54 Mbit/s
    s.timeBase = insertion ? RateRatio{1, 1} : s.playRate;  // the file's default rate is 27 Mbit/s
    s.pcrBase = 0;
    s.pcrPids = {PlayPcrPid{.firstIndex = 0, .firstValue = 0}};
    s.entryOfPid[kVideo] = 0;
    return s;
}

uint64_t ShiftedPts(const PlaySettings& s, uint64_t pts, int64_t index) {
    CRestamper r(s, [] { return TimeInputs{}; });
    r.Start(0);
    auto packet = test::PesPacket(kVideo, 0, 0xE0, pts);
    EXPECT_EQ(r.Restamp(packet, index, true), 0);
    return ts::DecodeTimestamp(packet.data() + 4 + ts::kPesPtsOffset);
}

}  // namespace

TEST(Restamper, PtsTimeBaseCountsTheFilesPacketsWhenNullsKeepTheDefaultRate) {
    // The PES at file packet i leaves at i x 188 x 8 / 27 Mbit/s when nulls keep the default rate, whatever
    // the output packet size; without insertion at i x 204 x 8 / 54 Mbit/s. The PTS moves back by that
    // time (in 90 kHz units) so that PTS - PCR stays as it was in the file.
    constexpr int64_t kIndex = 1'000'000;
    constexpr uint64_t kPts = uint64_t{1} << 32;
    struct Case {
        const char* name;
        bool insertion;
        uint64_t ticks;  // 27 MHz ticks to packet kIndex
    } cases[] = {
        {.name = "nulls at the default rate", .insertion = true, .ticks = kIndex * 188 * 8},
        {.name = "play rate", .insertion = false, .ticks = kIndex * 204 * 8 / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlaySettings s = Restamping(188, 204, c.insertion);
        EXPECT_EQ(ShiftedPts(s, kPts, kIndex), (kPts - c.ticks / 300) & ((uint64_t{1} << 33) - 1));
    }
}
