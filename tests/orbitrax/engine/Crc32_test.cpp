/*
 * Checks the MPEG section CRC-32 against fixed values and a hand-made section, then against PAT,
 * PMT and SDT sections that ffmpeg writes to a temporary file. Both tests rely on one property:
 * the CRC taken over a section together with its stored CRC is zero. The stream test is skipped
 * where ffmpeg cannot be run.
 */
#include "orbitrax/engine/Crc32.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

TEST(Crc32Mpeg, CheckValueAndAppendedCrc) {
    const std::string check = "123456789";
    EXPECT_EQ(orbitrax::Crc32Mpeg({reinterpret_cast<const uint8_t*>(check.data()), check.size()}),
              0x0376E6E7u);
    // No input leaves the initial all-ones value, as this CRC has no final inversion.
    EXPECT_EQ(orbitrax::Crc32Mpeg({}), 0xFFFFFFFFu);

    std::vector<uint8_t> section = {0x00, 0xB0, 0x0D, 0x00, 0x01, 0xC1, 0x00, 0x00,
                                    0x00, 0x01, 0xE1, 0x00, 0,    0,    0,    0};
    ASSERT_TRUE(orbitrax::WriteSectionCrc(section, 12));
    EXPECT_EQ(orbitrax::Crc32Mpeg(section), 0u);  // a section with its CRC checks to zero
    section[5] ^= 0x01;
    EXPECT_NE(orbitrax::Crc32Mpeg(section), 0u);
    EXPECT_FALSE(orbitrax::WriteSectionCrc(section, 13));  // no room for four bytes
}

bool HaveFfmpeg() {
    return std::system("ffmpeg -version >/dev/null 2>&1") == 0;
}

// PSI/SI sections from a muxer written elsewhere: each one's CRC, as we compute it, matches the one stored.
TEST(Crc32Mpeg, SectionsOfAnFfmpegStream) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    std::string path = testing::TempDir() + "crc32_ffmpeg_" + std::to_string(::getpid()) + ".ts";
    std::string cmd =
        "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=10 -t 1 -c:v mpeg2video "
        "-f mpegts '" +
        path + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> ts((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    ASSERT_GE(ts.size(), 188u * 4);

    std::map<int, int> checked;  // table id -> sections checked
    int pmtPid = -1;
    for (size_t pos = 0; pos + 188 <= ts.size(); pos += 188) {
        const uint8_t* p = &ts[pos];
        ASSERT_EQ(p[0], 0x47);
        int pid = ((p[1] & 0x1F) << 8) | p[2];
        // pmtPid stays -1, which matches no 13-bit PID, until a PAT has been read, so earlier PMT
        // packets are passed over.
        if (!(p[1] & 0x40) || (pid != 0 && pid != 0x11 && pid != pmtPid)) continue;
        size_t off = 4;
        if (((p[3] >> 4) & 3) == 3) off += 1 + p[4];
        // Skips the pointer field and the bytes it counts: with off 4 and a pointer of 0 the
        // section starts at byte 5.
        size_t s = off + 1 + p[off];
        size_t len = ((p[s + 1] & 0x0F) << 8) | p[s + 2];
        ASSERT_LE(s + 3 + len, 188u);  // these small tables fit one packet
        std::span<const uint8_t> section(p + s, 3 + len);
        // len counts the CRC too, so the CRC fills the last four of 3 + len bytes: for len 13,
        // bytes 12 to 15.
        uint32_t stored = (uint32_t(section[len - 1]) << 24) | (uint32_t(section[len]) << 16) |
                          (uint32_t(section[len + 1]) << 8) | section[len + 2];
        EXPECT_EQ(orbitrax::Crc32Mpeg(section.first(len - 1)), stored) << "table " << int(p[s]);
        EXPECT_EQ(orbitrax::Crc32Mpeg(section), 0u);
        // The first program entry starts at byte 8 and holds its PID in bytes 10 and 11; 13 is 5
        // header bytes, one 4-byte entry and the CRC.
        if (pid == 0 && len >= 13) pmtPid = ((section[10] & 0x1F) << 8) | section[11];
        ++checked[p[s]];
    }
    EXPECT_GT(checked[0x00], 0) << "PAT";
    EXPECT_GT(checked[0x02], 0) << "PMT";
    EXPECT_GT(checked[0x42], 0) << "SDT";
}

}  // namespace
