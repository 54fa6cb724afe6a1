/*
 * Writes null packets into units of several sizes and reads the header back through PacketView,
 * then checks buffers too short for that view byte by byte.
 */
#include "ts/NullPacket.h"

#include <gtest/gtest.h>

#include <vector>

#include "ts/PacketView.h"

namespace {

TEST(NullPacket, AnySizeIsHeaderThenFF) {
    for (const size_t size : {188u, 192u, 204u, 208u, 4096u}) {
        // Starting from zeros shows that each 0xFF found later was really written.
        std::vector<uint8_t> unit(size, 0x00);
        ts::WriteNullPacket(unit);
        const ts::PacketView v(unit);
        EXPECT_TRUE(v.HasSync()) << size;
        EXPECT_EQ(v.Pid(), ts::kNullPid) << size;
        EXPECT_TRUE(v.HasPayload() && !v.HasAdaptationField()) << size;
        EXPECT_EQ(v.ContinuityCounter(), 0) << size;
        for (size_t i = 4; i < size; ++i) ASSERT_EQ(unit[i], 0xFF) << size << " at " << i;
    }
    std::vector<uint8_t> tiny(2, 0);
    ts::WriteNullPacket(tiny);
    EXPECT_EQ(tiny, (std::vector<uint8_t>{0x47, 0x1F}));
    ts::WriteNullPacket({});
}

}  // namespace
